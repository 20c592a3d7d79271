// The format strip's line and fill commands on the selected objects.
#include "text/objlines.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/textfx.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "doc/fmtservices.h"
#include "doc/tablegrid.h"
#include "text/celldlg.h"
#include "text/layout.h"
#include "text/tablegrid.h"
#include "text/tableformat.h"
#include "text/textedit.h"
#include "text/textstore.h"

namespace {

constexpr int32_t kNoLine = -3;
constexpr int32_t kBaseWidth = 17;  // a line of no width takes the thin preset
// The fill colour last chosen on the strip, for the run of the program;
// a fill that a transparency change turns on takes it.
int32_t g_lastFill = 7;

// The four sides of a border box as the strip walks them: top, bottom
// (mirrored), right (mirrored), left. CELLBORDERSTR keeps top, bottom,
// left, right.
int32_t BoxLines(CELLBORDERSTR& b, TXTOBJLINE* lines) {
  static const int32_t order[4] = {0, 1, 3, 2};
  for (int32_t k = 0; k < 4; ++k) lines[k] = TXTOBJLINE{&b.sides[order[k]], k == 1 || k == 2, nullptr, nullptr};
  return 4;
}

// The border box whose sides are the object's lines. A text effect's
// frame box is its fill only: its line is the pen of its bent text.
CELLBORDERSTR* BorderBox(OBJECTSTR* o) {
  switch (o->type) {
    case OBJ_TEXTFRAME: return &static_cast<TEXTFRAMESTR*>(o)->border;
    case OBJ_PICTURE: return &static_cast<PICTURESTR*>(o)->border;
    // An OLE object's box is drawn by its server: the strip has no lines
    // of it to change.
    default: return nullptr;
  }
}

// The width a line takes in the space around text.

int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -0x8000, 0x7FFF)); }
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The text margins (left, top, right, bottom) lose the widths of the box's
// sides' lines, not below 0: the room the lines took before a change.
void txtAdjustMarginsForBorders(int16_t* insets, const CELLBORDERSTR& box) {
  // insets: left, top, right, bottom; sides: top, bottom, left, right.
  static const int32_t sideOf[4] = {2, 0, 3, 1};
  for (int32_t i = 0; i < 4; ++i)
    insets[i] = static_cast<int16_t>(std::max<int32_t>(0, insets[i] - txtAddBorderWidth(box.sides[sideOf[i]], 0)));
}

// The text margins of frames and pictures lose the sides' line widths
// before a change (not below 0) and gain them after it, so that the space
// between line and text stays. An OLE object's lines never change here,
// so its margins are left alone (taking off a width larger than a margin
// and adding it back would widen the margin).
void txtAdjustForLineWidth(OBJECTSTR* o, bool before) {
  int16_t* insets = nullptr;
  if (o->type == OBJ_TEXTFRAME) insets = static_cast<TEXTFRAMESTR*>(o)->insets;
  else if (o->type == OBJ_PICTURE) insets = static_cast<PICTURESTR*>(o)->insets;
  CELLBORDERSTR* b = BorderBox(o);
  if (!insets || !b) return;
  if (before) {
    txtAdjustMarginsForBorders(insets, *b);
    return;
  }
  static const int32_t sideOf[4] = {2, 0, 3, 1};
  for (int32_t i = 0; i < 4; ++i) insets[i] = Clamp16(int64_t{insets[i]} + txtAddBorderWidth(b->sides[sideOf[i]], 0));
}

// A line object's rectangle holds its pen: before a change of width or
// style it loses the old pen (x and y move in by half of it, width and
// height lose it) and after the change it takes the new one the same way
// out, so that the line's ends stay where they were drawn.
void FitLineObjectPen(OBJECTSTR* o, bool before) {
  if (o->type != OBJ_LINE) return;
  const int32_t w = static_cast<LINEOBJSTR*>(o)->word;
  const int32_t s = before ? -1 : 1;
  o->x = Clamp32(int64_t{o->x} - s * (w / 2));
  o->y = Clamp32(int64_t{o->y} - s * (w / 2));
  o->width = Clamp32(int64_t{o->width} + s * w);
  o->height = Clamp32(int64_t{o->height} + s * w);
}

// A line record given colour c (-3: no line; a record without a line
// takes a single line in the colour).
void ColourRecord(BORDERLINESTR& l, int32_t colour) {
  if (colour == kNoLine) {
    l.kind = 0;
  } else {
    l.color = static_cast<uint8_t>(colour);
    if (l.kind == 0) l.kind = 1;
  }
}

// A line record given width w: a single line (from none as well) takes
// it; a double line keeps its pattern: widths rising as w, 2w, 3w (the
// middle within one unit of twice the first, the last of three times),
// falling the other way, else three equal widths.
void WidthRecord(BORDERLINESTR& l, int32_t w) {
  const uint16_t one = static_cast<uint16_t>(w);
  const uint16_t two = static_cast<uint16_t>(std::min(2 * w, 0xFFFF)), three = static_cast<uint16_t>(std::min(3 * w, 0xFFFF));
  if (l.kind == 0 || l.kind == 1) {
    l.kind = 1;
    l.width[0] = one;
    return;
  }
  const int32_t a = l.width[0], b = l.width[1], c = l.width[2];
  const bool rising = a > 0 && std::abs(b - 2 * a) <= 1 && std::abs(c - 3 * a) <= 1;
  const bool falling = c > 0 && std::abs(b - 2 * c) <= 1 && std::abs(a - 3 * c) <= 1;
  if (rising) l.width[0] = one, l.width[1] = two, l.width[2] = three;
  else if (falling) l.width[0] = three, l.width[1] = two, l.width[2] = one;
  else l.width[0] = l.width[1] = l.width[2] = one;
}

// A line record given style s (already turned for a mirrored side) on its
// base width: the single width, the smaller outer width of a double line,
// the thin preset for none.
void StyleRecord(BORDERLINESTR& l, int32_t s) {
  int32_t w = l.kind == 1 ? l.width[0] : l.kind == 2 ? std::min(l.width[0], l.width[2]) : l.width[0];
  if (w == 0) w = kBaseWidth;
  const uint16_t one = static_cast<uint16_t>(w);
  const uint16_t two = static_cast<uint16_t>(std::min(2 * w, 0xFFFF)), three = static_cast<uint16_t>(std::min(3 * w, 0xFFFF));
  switch (s) {
    case 0: l.kind = 0; break;
    case 1: l.kind = 1, l.width[0] = one; break;
    case 2: l.kind = 2, l.width[0] = one, l.width[1] = one, l.width[2] = one; break;
    case 3: l.kind = 2, l.width[0] = one, l.width[1] = two, l.width[2] = three; break;
    default: l.kind = 2, l.width[0] = three, l.width[1] = two, l.width[2] = one; break;
  }
}

int32_t Turned(int32_t style, bool mirrored) { return mirrored && style >= 3 ? 7 - style : style; }

DOCUMENTSTR* DocumentOf(VIEWSTR* view, OBJECTSTR* o) {
  if (view && view->document) return view->document;
  return o && o->holdingStore ? o->holdingStore->document : nullptr;
}

// A table's outer lines changed by one of the record edits: the table is
// laid out again with its cells.
// False when the changed lines could not be stored (the table keeps its
// old ones).
template <typename F>
bool EditTable(VIEWSTR* view, OBJECTSTR* o, F f) {
  DOCUMENTSTR* d = DocumentOf(view, o);
  if (!d) return true;
  const int32_t n =
      txtEditTableLines(d, o, [](BORDERLINESTR& l, bool mirrored, void* c) { (*static_cast<F*>(c))(l, mirrored); }, &f);
  if (n < 0) return false;
  if (auto* grid = static_cast<TABLEOBJSTR*>(o)->grid) txtMarkGridChanged(grid);
  d->modified = 1;
  return true;
}

struct Snapshot {
  VIEWSTR* view;
  OBJECTSTR* object;
  Snapshot(VIEWSTR* v, OBJECTSTR* o) : view(v), object(o) {
    if (docServices.noteObjectEditBefore) docServices.noteObjectEditBefore(view, object);
  }
  ~Snapshot() {
    if (docServices.noteObjectEditAfter) docServices.noteObjectEditAfter(view, object);
  }
};

// The view's current object list: the current object's page, else the
// view's page.
OBJECTSTR* SelectionList(VIEWSTR* view) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d || !d->pages) return nullptr;
  const int32_t page = view->currentObject && view->currentObject->page >= 0 ? view->currentObject->page
                                                                              : view->currentPage;
  if (page < 0 || page >= d->pageCount) return nullptr;
  return d->pages[page].firstObject;
}

void Relayout(DOCUMENTSTR* d, OBJECTSTR* o) {
  if (o->page >= 0) viaCanvas::objRelayout(d, o, o->page, 1, 1, 1, 1);
}

// Every selected object changed; 0 when one of them could not take the
// change (the others keep theirs).
template <typename F>
int32_t OverSelection(VIEWSTR* view, F change) {
  if (!view || !view->document) return 0;
  bool ok = true;
  int32_t left = view->selectedCount;
  for (OBJECTSTR* o = SelectionList(view); o && left > 0; o = o->next) {
    if (!(o->state & OS_SELECTED)) continue;
    --left;
    ok = change(o) && ok;
    Relayout(view->document, o);
  }
  // The strips show the objects' new lines at the next refresh.
  txtQueueCharStripUpdate(view);
  view->document->modified = 1;
  return ok ? 1 : 0;
}

}  // namespace

int32_t txtObjectLineSpec(OBJECTSTR* o, TXTOBJLINE* lines) {
  if (!o || !lines) return 0;
  if (CELLBORDERSTR* b = BorderBox(o)) return BoxLines(*b, lines);
  switch (o->type) {
    case OBJ_RECTANGLE:
    case OBJ_ELLIPSE:
      lines[0] = TXTOBJLINE{&static_cast<SHAPEOBJSTR*>(o)->outline, false, nullptr, nullptr};
      return 1;
    case OBJ_CIRCTEXT:
      lines[0] = TXTOBJLINE{&static_cast<CIRCTEXTSTR*>(o)->line, false, nullptr, nullptr};
      return 1;
    case OBJ_LINE: {
      auto* l = static_cast<LINEOBJSTR*>(o);
      lines[0] = TXTOBJLINE{nullptr, false, &l->colour, &l->word};
      return 1;
    }
    case OBJ_TEXTEFFECT: {
      // The outline of the effect's glyphs (width 0: none).
      TEXTFXSTR& fx = static_cast<TEXTEFFECTSTR*>(o)->appearance;
      lines[0] = TXTOBJLINE{nullptr, false, &fx.outlineColour, reinterpret_cast<uint16_t*>(&fx.outlineWidth)};
      return 1;
    }
    default:
      return 0;
  }
}

const SHADESTR* txtGetObjectFillAndLine(DOCUMENTSTR* d, OBJECTSTR* o, SHADESTR* tableShade, TXTOBJLINE* lines,
                                        int32_t* lineCount) {
  const int32_t n = txtObjectLineSpec(o, lines);
  if (lineCount) *lineCount = n;
  if (o && o->type == OBJ_TABLE) return tableShade && txtTableFill(d, o, tableShade) ? tableShade : nullptr;
  return txtObjectFill(o);
}

SHADESTR* txtObjectFill(OBJECTSTR* o) {
  if (!o) return nullptr;
  switch (o->type) {
    // A picture's box (and an OLE object's) is drawn without its shade:
    // they have lines but no fill.
    case OBJ_TEXTFRAME: return &static_cast<TEXTFRAMESTR*>(o)->border.shade;
    case OBJ_TEXTEFFECT: return &static_cast<TEXTEFFECTSTR*>(o)->border.shade;
    case OBJ_RECTANGLE:
    case OBJ_ELLIPSE: return &static_cast<SHAPEOBJSTR*>(o)->fill;
    case OBJ_BARCODE: return &static_cast<BARCODESTR*>(o)->shade;
    case OBJ_CIRCTEXT: return &static_cast<CIRCTEXTSTR*>(o)->shade;
    default: return nullptr;
  }
}

int16_t* dlgObjectAlphaPtr(OBJECTSTR* o, int32_t index) {
  if (!o || index < 0 || index > 1) return nullptr;
  auto word = [](uint16_t* w) { return reinterpret_cast<int16_t*>(w); };
  switch (o->type) {
    case OBJ_TEXTFRAME: {
      auto* f = static_cast<TEXTFRAMESTR*>(o);
      return word(index ? &f->wordB : &f->wordA);
    }
    case OBJ_TABLE: {
      auto* t = static_cast<TABLEOBJSTR*>(o);
      return word(index ? &t->wordB : &t->wordA);
    }
    case OBJ_TEXTEFFECT: return &static_cast<TEXTEFFECTSTR*>(o)->alpha[index];
    // Settings 9 and 10 of a barcode: its background, then its bars.
    case OBJ_BARCODE: return &static_cast<BARCODESTR*>(o)->settings[8 + index];
    case OBJ_CIRCTEXT: return &static_cast<CIRCTEXTSTR*>(o)->settings[5 + index];
    case OBJ_PICTURE: return index ? nullptr : word(&static_cast<PICTURESTR*>(o)->wordA);
    case OBJ_RECTANGLE:
    case OBJ_ELLIPSE: return index ? nullptr : word(&static_cast<SHAPEOBJSTR*>(o)->wordA);
    case OBJ_GROUP: return index ? nullptr : word(&static_cast<GROUPSTR*>(o)->wordF);
    default: return nullptr;
  }
}

int32_t txtTransparencyAlpha(int32_t t) { return t >= 0 ? std::max(0, 255 - t) : std::max(0, t + 256); }

int32_t txtLineWidthIndex(int32_t w) {
  for (int32_t i = 0; i < 8; ++i)
    if (kTxtLineWidths[i] == w) return i;
  return -1;
}

int32_t txtLineStyleIndex(const BORDERLINESTR& l, bool mirrored) {
  if (l.kind == 0) return 0;
  if (l.kind == 1) return 1;
  const int32_t a = l.width[0], c = l.width[2];
  int32_t s = a == c ? 2 : a < c ? 3 : 4;
  if (mirrored && s >= 3) s = 7 - s;
  return s;
}

int32_t txtEditTableLines(DOCUMENTSTR* d, OBJECTSTR* o, TXTLINEEDIT edit, void* context) {
  if (!d || !o || o->type != OBJ_TABLE || !edit) return 0;
  TABLEGRIDSTR* g = static_cast<TABLEOBJSTR*>(o)->grid;
  if (!g || !g->rowArray || g->rows <= 0 || !txtTableBeginAccess(g)) return 0;
  // The cells take their new borders only once every changed border has
  // been interned: a table whose change cannot be stored in full keeps
  // all its old lines.
  uint32_t cells = 0;
  for (int32_t r = 0; r < g->rows; ++r)
    if (g->rowArray[r].cellCount > 0 && g->rowArray[r].firstCell) cells += static_cast<uint32_t>(g->rowArray[r].cellCount);
  auto* fresh = cells ? static_cast<int16_t*>(vmAlloc(cells * sizeof(int16_t), 0)) : nullptr;
  if (cells && !fresh) {
    txtTableEndAccess(g);
    return -1;
  }
  int32_t count = 0;
  uint32_t k = 0;
  for (int32_t r = 0; r < g->rows; ++r) {
    TABLEROWSTR& row = g->rowArray[r];
    if (row.cellCount <= 0 || !row.firstCell) continue;
    for (int32_t c = 0; c < row.cellCount; ++c, ++k) {
      TABLECELLSTR& cell = row.firstCell[c];
      fresh[k] = cell.border;
      CELLBORDERSTR b{};
      const bool known = d->cellBorders.entries && cell.border >= 0 && cell.border < d->cellBorders.count;
      if (known) b = d->cellBorders.entries[cell.border];
      else winInitLineSpecs(b.sides, 4);
      b.freeWord = 0;
      const CELLBORDERSTR was = b;
      // Sides of a border box: 0 top, 1 bottom, 2 left, 3 right.
      const struct {
        bool outer;
        int32_t side;
        bool mirrored;
      } sides[4] = {{c == 0, 2, false}, {r == 0, 0, false}, {r == g->rows - 1, 1, true}, {c == row.cellCount - 1, 3, true}};
      for (const auto& s : sides) {
        if (!s.outer) continue;
        edit(b.sides[s.side], s.mirrored, context);
        ++count;
      }
      if (std::memcmp(&b, &was, sizeof b) == 0) continue;
      const int32_t index = docInternCellBorder(d, &b);
      if (index < 0 || index > 0x7FFF) {
        vmFree(fresh);
        txtTableEndAccess(g);
        return -1;
      }
      fresh[k] = static_cast<int16_t>(index);
    }
  }
  k = 0;
  for (int32_t r = 0; r < g->rows; ++r) {
    TABLEROWSTR& row = g->rowArray[r];
    if (row.cellCount <= 0 || !row.firstCell) continue;
    for (int32_t c = 0; c < row.cellCount; ++c) row.firstCell[c].border = fresh[k++];
  }
  vmFree(fresh);
  txtTableEndAccess(g);
  return count;
}

bool txtTableFill(DOCUMENTSTR* d, OBJECTSTR* o, SHADESTR* shade) {
  if (!d || !o || o->type != OBJ_TABLE || !shade) return false;
  TABLEGRIDSTR* g = static_cast<TABLEOBJSTR*>(o)->grid;
  if (!g || !g->rowArray || g->rows <= 0) return false;
  BORDERLINESTR outer[4], inner{};
  return txtGetCellRangeBorders(d, g, outer, &inner, &inner, shade, 0, 0, g->rows - 1, 0x7FFF) != 0;
}

int32_t txtSetObjectLineColor(VIEWSTR* view, OBJECTSTR* o, int32_t colour) {
  if (!o || colour < kNoLine || colour > 254 || colour == -1 || colour == -2) return 1;
  Snapshot snap(view, o);
  if (o->type == OBJ_TABLE) return EditTable(view, o, [colour](BORDERLINESTR& l, bool) { ColourRecord(l, colour); });
  TXTOBJLINE lines[4];
  const int32_t n = txtObjectLineSpec(o, lines);
  for (int32_t i = 0; i < n; ++i) {
    if (lines[i].record) ColourRecord(*lines[i].record, colour);
    else if (colour != kNoLine) *lines[i].colour = static_cast<uint8_t>(colour);
  }
  return 1;
}

int32_t txtSetObjectLineWidth(VIEWSTR* view, OBJECTSTR* o, int32_t w) {
  if (!o || w < 0 || w > 0x7FFF) return 1;
  Snapshot snap(view, o);
  if (o->type == OBJ_TABLE) return EditTable(view, o, [w](BORDERLINESTR& l, bool) { WidthRecord(l, w); });
  FitLineObjectPen(o, true);
  txtAdjustForLineWidth(o, true);
  TXTOBJLINE lines[4];
  const int32_t n = txtObjectLineSpec(o, lines);
  for (int32_t i = 0; i < n; ++i) {
    if (lines[i].record) WidthRecord(*lines[i].record, w);
    else *lines[i].width = static_cast<uint16_t>(w);
  }
  txtAdjustForLineWidth(o, false);
  FitLineObjectPen(o, false);
  return 1;
}

int32_t txtSetObjectLineStyle(VIEWSTR* view, OBJECTSTR* o, int32_t style) {
  if (!o || style < 0 || style > 4) return 1;
  Snapshot snap(view, o);
  if (o->type == OBJ_TABLE)
    return EditTable(view, o, [style](BORDERLINESTR& l, bool mirrored) { StyleRecord(l, Turned(style, mirrored)); });
  FitLineObjectPen(o, true);
  txtAdjustForLineWidth(o, true);
  TXTOBJLINE lines[4];
  const int32_t n = txtObjectLineSpec(o, lines);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t s = Turned(style, lines[i].mirrored);
    if (lines[i].record) {
      StyleRecord(*lines[i].record, s);
    } else if (s == 0) {
      // A line object has one width and no double lines.
      *lines[i].width = 0;
    } else if (s == 1 && *lines[i].width == 0) {
      *lines[i].width = kBaseWidth;
    }
  }
  txtAdjustForLineWidth(o, false);
  FitLineObjectPen(o, false);
  return 1;
}

int32_t txtSetObjectsFillColor(VIEWSTR* view, OBJECTSTR* first, int32_t count, int32_t colour) {
  if (colour != kNoLine && (colour < 0 || colour > 254)) return 0;
  bool ok = true;
  int32_t k = 0;
  for (OBJECTSTR* o = first; o && (count < 0 || k < count); o = o->next) {
    if (!(o->state & OS_SELECTED)) continue;
    ++k;
    if (o->type == OBJ_TABLE) {
      // Every cell of the table takes the shade; nothing else of its
      // borders changes.
      auto* grid = static_cast<TABLEOBJSTR*>(o)->grid;
      if (!grid) continue;
      SHADESTR shade{0, 1, 100, 0, static_cast<uint8_t>(colour), 7};
      if (colour == kNoLine) {
        docSetShadeSpecMixed(&shade);
        shade.kind = 0;
      }
      Snapshot snap(view, o);
      if (!txtApplyCellRangeFormats(view, grid, nullptr, nullptr, nullptr, nullptr, &shade, 0, 0, grid->rows - 1,
                                    0x7FFF))
        ok = false;
      if (DOCUMENTSTR* d = DocumentOf(view, o)) Relayout(d, o);
      continue;
    }
    SHADESTR* fill = txtObjectFill(o);
    if (!fill) continue;
    Snapshot snap(view, o);
    if (colour == kNoLine) {
      fill->color1 = 0;
      fill->kind = 0;
    } else {
      *fill = SHADESTR{fill->reserved, 1, 100, 0, static_cast<uint8_t>(colour), 7};
    }
    if (view && view->document) Relayout(view->document, o);
  }
  if (colour != kNoLine) g_lastFill = colour;
  return ok ? 1 : 0;
}

int32_t txtLineColorCommand(VIEWSTR* view, int32_t colour) {
  if (colour == -1) return 0;
  if (colour != kNoLine && (colour < 0 || colour > 254)) return 0;
  return OverSelection(view, [&](OBJECTSTR* o) { return txtSetObjectLineColor(view, o, colour) != 0; });
}

int32_t txtLineStyleCommand(VIEWSTR* view, int32_t style) {
  if (style < 0 || style > 4) return 0;
  return OverSelection(view, [&](OBJECTSTR* o) { return txtSetObjectLineStyle(view, o, style) != 0; });
}

int32_t txtLineWidthCommand(VIEWSTR* view, int32_t index) {
  if (index < 0 || index > 7) return 0;
  const int32_t w = kTxtLineWidths[index];
  return OverSelection(view, [&](OBJECTSTR* o) { return txtSetObjectLineWidth(view, o, w) != 0; });
}

int32_t txtFillColorCommand(VIEWSTR* view, int32_t colour) {
  if (colour == -1 || !view || !view->document) return 0;
  if (colour != kNoLine && (colour < 0 || colour > 254)) return 0;
  const int32_t ok = txtSetObjectsFillColor(view, SelectionList(view), view->selectedCount, colour);
  txtQueueCharStripUpdate(view);
  view->document->modified = 1;
  return ok;
}

int32_t txtStripFillColour() { return g_lastFill; }
