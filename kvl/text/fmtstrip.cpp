// The format strips' character and object controls.
#include "text/fmtstrip.h"
#include "text/stripforget.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/usercolours.h"
#include "text/charfmt.h"
#include "text/objlines.h"
#include "text/textedit.h"

namespace {

TXTSTRIPSTATE g_strip{};
bool g_stripInit = false;
bool g_force = true;

TXTSTRIPSTATE& Strip() {
  if (!g_stripInit) {
    g_strip = TXTSTRIPSTATE{};
    g_strip.font = g_strip.size = 0x8000;
    g_strip.points = -1;
    g_strip.sizeSelected = -1;
    g_stripInit = true;
  }
  return g_strip;
}

template <typename T>
void Show(T* shown, T value, bool force) {
  if (force || *shown != value) {
    *shown = value;
    ++Strip().sends;
  }
}

template <typename T>
void Fold(FMTSUMMARYSTR* part, uint32_t bit, T* field, T value, T mixed) {
  if (!(part->seen & bit)) {
    part->seen |= bit;
    *field = value;
  } else if (*field != value) {
    *field = mixed;
  }
}

constexpr int32_t kMixedAlpha = -32768;

// A text appearance merged into the summary's: each field that differs
// takes its mark (the shadow offsets as one pair, each mode its own).
void MergeTextFx(const TEXTFXSTR& f, TEXTFXSTR* s) {
  docMergeShadeSpec(&f.textFill, &s->textFill);
  docMergeShadeSpec(&f.shadowFill, &s->shadowFill);
  if (s->outlineColour != f.outlineColour) s->outlineColour = TFX_MIXED_COLOUR;
  if (s->outlineWidth != f.outlineWidth) s->outlineWidth = TFX_MIXED_SHORT;
  if (s->shadowDx != f.shadowDx || s->shadowDy != f.shadowDy) s->shadowDx = s->shadowDy = TFX_MIXED_OFFSET;
  static constexpr uint32_t kModes[3][2] = {{TFX_MODE_A, TFX_MARK_A}, {TFX_MODE_B, TFX_MARK_B}, {TFX_MODE_C, TFX_MARK_C}};
  for (const auto& m : kModes)
    if ((s->flags & m[0]) != (f.flags & m[0])) s->flags |= m[1];
  if (s->shadowValue != f.shadowValue) s->shadowValue = TFX_MIXED_VALUE;
  if (s->shadowOpacity != f.shadowOpacity) s->shadowOpacity = TFX_MIXED_SHORT;
}

TXTOBJSTRIPSTATE g_objects{};
bool g_objectsInit = false;

TXTOBJSTRIPSTATE& Objects() {
  if (!g_objectsInit) {
    static constexpr int32_t kItems[TXT_OBJ_CONTROLS] = {21066, 21065, 4049, 21071, 21067, 21072, 21068};
    g_objects = TXTOBJSTRIPSTATE{};
    for (int32_t i = 0; i < TXT_OBJ_CONTROLS; ++i) g_objects.controls[i] = TXTSTRIPCONTROL{kItems[i], 0, -1, 0};
    g_objectsInit = true;
  }
  return g_objects;
}

void Enable(int32_t item, bool enabled) { gxSendCtlStrips(item, GXCTL_ENABLE, enabled ? 1 : 0, 0x7FFF); }

// A control shown as a list or a percent box: enabled with its seen bit;
// -1 (an empty text, or no item chosen) while disabled, for a mixed value
// (0x8000 or negative) and for a list value the list does not hold. A list
// whose count changed (or any, when forced) is filled again with the items
// "1" to the count. A value is chosen on every strip holding the control;
// a percent box (a box with text) without one shows an empty text.
void txtSetStripListValue(TXTSTRIPCONTROL* c, bool enabled, int32_t value, int32_t items, bool force) {
  c->enabled = enabled ? 1 : 0;
  c->value = !enabled || value == 0x8000 || value < 0 || (items > 0 && value >= items) ? -1 : value;
  // A forced refresh fills the lists too: the strips may be new.
  const bool refill = items > 0 && (force || c->items != items);
  c->items = items;
  Enable(c->item, enabled);
  if (refill) {
    for (HWND strip = gxEnumCtlStripsForItem(c->item, HWND()); strip; strip = gxEnumCtlStripsForItem(c->item, strip)) {
      gxSendCtlStrip(strip, c->item, GXCTL_RESET, 0, 0);
      for (int32_t i = 1; i <= items; ++i) {
        const char16_t text[2] = {static_cast<char16_t>(u'0' + i), 0};
        gxSendCtlStrip(strip, c->item, GXCTL_ADDITEM, 0, reinterpret_cast<LPARAM>(text));
      }
    }
  }
  const bool text = items == 0;
  if (c->value >= 0 || !text)
    gxSendCtlStrips(c->item, GXCTL_SELECT, static_cast<WPARAM>(c->value), 0);
  else
    gxSendCtlStrips(c->item, GXCTL_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
}

// A colour list: enabled with its seen bit, and then emptied and refilled
// from the document's colours with the colour chosen; no choice while
// disabled.
void txtSetStripColorValue(DOCUMENTSTR* d, TXTSTRIPCONTROL* c, bool enabled, int32_t colour) {
  c->enabled = enabled ? 1 : 0;
  c->value = enabled ? colour : -1;
  Enable(c->item, enabled);
  if (!enabled) {
    gxSendCtlStrips(c->item, GXCTL_SELECT, static_cast<WPARAM>(-1), 0);
    return;
  }
  const GXCOLORTAB* table = d ? d->colours.entries : nullptr;
  const int32_t count = d ? d->colours.count : 0;
  for (HWND strip = gxEnumCtlStripsForItem(c->item, HWND()); strip; strip = gxEnumCtlStripsForItem(c->item, strip)) {
    gxSendCtlStrip(strip, c->item, GXCTL_RESET, 0, 0);
    gxCtlFillColorList(strip, c->item, GXCTL_ADDITEM, table, count, 0, colour, 1, GX_COLORLIST_EDITOR);
  }
}

constexpr int32_t kStandardPoints[] = {6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 24, 36, 48, 72};

void AddStandardSizes(TXTSIZELIST* list) {
  if (list->standard) return;
  list->standard = true;
  for (int32_t p : kStandardPoints) txtAddSizeItem(list, static_cast<int32_t>(gxUMulDiv(static_cast<uint32_t>(p), 1200, 72)));
}

// The number an item's text reads as, -1 for none.
int32_t ItemPoints(const char16_t* text) {
  int32_t n = 0, digits = 0;
  for (; *text >= u'0' && *text <= u'9' && digits < 6; ++text, ++digits) n = n * 10 + (*text - u'0');
  return digits && !*text ? n : -1;
}

// The size box's list for the font shown: the standard sizes for a mixed
// font, else the sizes the face offers on the measuring context.
void FillSizeList(DOCUMENTSTR* d, TXTSIZELIST* list, const char16_t* face, bool mixed) {
  *list = TXTSIZELIST{};
  HDC dc = d ? prnMeasuringContext() : nullptr;
  if (!mixed && face[0] && dc) gxEnumFonts(dc, face, txtEnumFontSizes, reinterpret_cast<LPARAM>(list));
  else AddStandardSizes(list);
}

// The size shown: the first item that reads as the point size is
// selected (none when mixed or not listed).
int32_t SizeItem(const TXTSIZELIST& list, int32_t points) {
  if (points < 0) return -1;
  for (int32_t i = 0; i < list.count; ++i)
    if (ItemPoints(list.items[i]) == points) return i;
  return -1;
}

// Nothing goes to the strips while they are switched off.
bool StripsShown() { return !appControlStripsHidden(); }

// The font boxes: nothing selected and no text for a mixed font, else the
// entry of the face selected and its name shown. Every size box's list is
// then filled again from the list of the font shown.
void SendFont(const TXTSTRIPSTATE& st, bool mixed) {
  if (!StripsShown()) return;
  if (mixed) {
    gxSendCtlStrips(21031, GXCTL_SELECT, static_cast<WPARAM>(-1), 0);
    gxSendCtlStrips(21031, GXCTL_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
  } else {
    char16_t record[1 + 30] = {32};
    std::copy(st.face, st.face + 29, record + 1);
    gxSendCtlStrips(21031, GXCTL_SELECTFACE, 0, reinterpret_cast<LPARAM>(record));
    gxSendCtlStrips(21031, GXCTL_SETTEXT, 0, reinterpret_cast<LPARAM>(st.face));
  }
  for (HWND strip = gxEnumCtlStripsForItem(21032, HWND()); strip; strip = gxEnumCtlStripsForItem(21032, strip)) {
    gxSendCtlStrip(strip, 21032, GXCTL_RESET, 0, 0);
    for (int32_t i = 0; i < st.sizes.count; ++i)
      gxSendCtlStrip(strip, 21032, GXCTL_ADDITEM, 0, reinterpret_cast<LPARAM>(st.sizes.items[i]));
  }
}

// The size boxes: the entry of the size selected (none when it is not
// listed) and the point size as the text; nothing and no text when mixed.
void SendSize(const TXTSTRIPSTATE& st) {
  if (!StripsShown()) return;
  gxSendCtlStrips(21032, GXCTL_SELECT, static_cast<WPARAM>(st.sizeSelected), 0);
  char16_t text[12] = {};
  if (st.points >= 0) {
    char narrow[12];
    std::snprintf(narrow, sizeof narrow, "%d", st.points);
    for (int32_t i = 0; narrow[i]; ++i) text[i] = static_cast<char16_t>(narrow[i]);
  }
  gxSendCtlStrips(21032, GXCTL_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

}  // namespace

void txtSetStripColor(DOCUMENTSTR* d, int32_t colour) {
  Strip().colour = colour;
  if (!StripsShown()) return;
  const GXCOLORTAB* table = d ? d->colours.entries : nullptr;
  const int32_t count = d ? d->colours.count : 0;
  for (HWND strip = gxEnumCtlStripsForItem(21064, HWND()); strip; strip = gxEnumCtlStripsForItem(21064, strip)) {
    gxSendCtlStrip(strip, 21064, GXCTL_RESET, 0, 0);
    gxCtlFillColorList(strip, 21064, GXCTL_ADDITEM, table, count, 0, colour, 1, GX_COLORLIST_EDITOR);
  }
}

int32_t txtAddSizeItem(TXTSIZELIST* list, int32_t size) {
  if (!list || list->count >= TXT_SIZE_LIST_ITEMS) return 0;
  char text[16];
  std::snprintf(text, sizeof text, "%d", gxSMulDiv(size, 72, 1200));
  char16_t item[TXT_SIZE_TEXT_UNITS] = {};
  for (int32_t i = 0; text[i] && i < TXT_SIZE_TEXT_UNITS - 1; ++i) item[i] = static_cast<char16_t>(text[i]);
  // Only an item with exactly that text counts: "1" is not "10".
  for (int32_t i = 0; i < list->count; ++i)
    if (std::equal(item, item + TXT_SIZE_TEXT_UNITS, list->items[i])) return 0;
  std::copy(item, item + TXT_SIZE_TEXT_UNITS, list->items[list->count++]);
  return 1;
}

int txtEnumFontSizes(const GXFONTSPEC* font, const GXTEXTMETRIC*, int fontType, LPARAM user) {
  auto* list = reinterpret_cast<TXTSIZELIST*>(user);
  if (!list) return 0;
  const bool raster = fontType & GX_FONTTYPE_RASTER;
  if ((fontType & GX_FONTTYPE_TRUETYPE) || ((fontType & GX_FONTTYPE_DEVICE) && !raster)) AddStandardSizes(list);
  else if (raster && (fontType & GX_FONTTYPE_DEVICE) && font) txtAddSizeItem(list, font->height);
  return 1;
}

const TXTSTRIPSTATE* txtStripState() { return &Strip(); }

void txtSetupAlphaDropdown(HWND strip, int32_t item) {
  gxSendCtlStrip(strip, item, GXCTL_RANGE, 1, 0x640000);
  gxSendCtlStrip(strip, item, GXCTL_FORMAT, 0, reinterpret_cast<LPARAM>(u"%d%%"));
  RECT r{};
  if (!gxSendCtlStrip(strip, item, GXCTL_GETRECT, 0, reinterpret_cast<LPARAM>(&r))) return;
  int32_t width = 3 * (r.right - r.left);
  int32_t height = GetSystemMetrics(SM_CYVTHUMB) * 5 / 3;
  SIZE themed{};
  if (mnControlStripThemeID >= 0 &&
      gxThemeGetPropertySize(strip, nullptr, static_cast<int32_t>(mnControlStripThemeID), -1, u"AlphaDropdownSize",
                             &themed) &&
      themed.cx > 0 && themed.cy > 0) {
    width = themed.cx;
    height = themed.cy;
  }
  const int32_t left = r.left + ((r.right - r.left) - width) / 2;
  const RECT drop{left, r.top, left + width, r.top + height};
  gxSendCtlStrip(strip, item, GXCTL_SETRECT, 0, reinterpret_cast<LPARAM>(&drop));
}

void txtForceStripUpdate() { g_force = true; }

void txtForgetStripSize() {
  TXTSTRIPSTATE& st = Strip();
  st.size = INT32_MIN;
  st.points = -1;
  st.sizeSelected = -1;
}

void txtForgetStripColour() { Strip().colour = -1; }

void txtUpdateCharStrip(DOCUMENTSTR* d, const FMTSUMMARYSTR* s) {
  // While the strips are switched off nothing is sent, nor taken as shown
  // (a forced refresh stays due): they show the selection once back.
  if (!s || !StripsShown()) return;
  TXTSTRIPSTATE& st = Strip();
  const bool force = g_force;
  g_force = false;
  const CHARFMTSTR& c = s->chars;
  const int32_t bold = (c.mixed & CFM_WEIGHT) ? -1 : (c.attributes & CF_WEIGHT) == 7 ? 1 : 0;
  const int32_t italic = (c.mixed & CFM_ITALIC) ? -1 : (c.attributes & CF_ITALIC) ? 1 : 0;
  const int32_t underline = (c.mixed & CFM_UNDERLINE) ? -1 : (c.attributes & CF_UNDERLINE) ? 1 : 0;
  const int32_t buttons[3][2] = {{21033, bold}, {21034, italic}, {21035, underline}};
  int32_t* shown[3] = {&st.bold, &st.italic, &st.underline};
  for (int32_t i = 0; i < 3; ++i) {
    if (!force && *shown[i] == buttons[i][1]) continue;
    Show(shown[i], buttons[i][1], true);
    if (StripsShown()) gxSendCtlStrips(buttons[i][0], GXCTL_SETSTATE, static_cast<WPARAM>(buttons[i][1]), 0);
  }
  const int32_t font = static_cast<uint16_t>(c.font) == 0x8000 ? 0x8000 : c.font;
  if (force || st.font != font) {
    Show(&st.font, font, true);
    std::memset(st.face, 0, sizeof st.face);
    int32_t count = 0;
    const DOCFONTSTR* fonts = d ? txtFonts(d, &count) : nullptr;
    if (font != 0x8000 && fonts && font >= 0 && font < count)
      std::memcpy(st.face, fonts[font].face, sizeof st.face - sizeof(char16_t));
    FillSizeList(d, &st.sizes, st.face, font == 0x8000);
    SendFont(st, font == 0x8000);
    st.size = INT32_MIN;  // the size box is shown again after the font
  }
  if (force || st.colour != static_cast<int32_t>(c.color)) {
    ++st.sends;
    txtSetStripColor(d, static_cast<int32_t>(c.color));
  }
  const int32_t size = static_cast<uint16_t>(c.size) == 0x8000 ? 0x8000 : c.size;
  if (force || st.size != size) {
    Show(&st.size, size, true);
    st.points = size == 0x8000 ? -1 : gxSMulDiv(size, 72, 1200);
    st.sizeSelected = SizeItem(st.sizes, st.points);
    SendSize(st);
  }
  txtUpdateObjectStrip(d, s, force ? 1 : 0);
}

uint32_t txtRefreshCharStrip(DOCUMENTSTR* d, VIEWSTR* view) {
  if (!d || !view) return 0;
  FMTSUMMARYSTR s;
  const uint32_t valid = txtGetSelectionCharFormat(d, view, &s);
  FMTSUMMARYSTR objects;
  txtGetSelectionObjectAttributes(view, &objects);
  std::memcpy(reinterpret_cast<char*>(&s) + sizeof(CHARFMTSTR), reinterpret_cast<const char*>(&objects) + sizeof(CHARFMTSTR),
              sizeof s - sizeof(CHARFMTSTR));
  view->textValues[TXTV_STRIP_PENDING] = 0;
  if (valid) txtUpdateCharStrip(d, &s);
  return valid;
}

bool txtFoldObjectAttributes(DOCUMENTSTR* d, OBJECTSTR* o, FMTSUMMARYSTR* part) {
  if (!o || !part) return false;
  bool any = false;
  // Transparency of the fill (or the whole object) and of the lines, as
  // the alpha they are drawn with.
  if (const int16_t* t = dlgObjectAlphaPtr(o, 0)) {
    Fold<int32_t>(part, FSEEN_FILL_ALPHA, &part->fillAlpha, txtTransparencyAlpha(*t), kMixedAlpha);
    any = true;
  }
  if (const int16_t* t = dlgObjectAlphaPtr(o, 1)) {
    Fold<int32_t>(part, FSEEN_LINE_ALPHA, &part->lineAlpha, txtTransparencyAlpha(*t), kMixedAlpha);
    any = true;
  }
  // Fill: no fill (-3) for a shade of kind 0; a table's is the shade of
  // its cells, mixed when their kinds differ.
  SHADESTR tableShade{};
  TXTOBJLINE lines[4];
  int32_t n = 0;
  const SHADESTR* shade = txtGetObjectFillAndLine(d, o, &tableShade, lines, &n);
  if (shade) {
    const int32_t colour = shade->kind == 0 ? -3 : shade->kind == FMT_MIXED8 ? 255 : shade->color1;
    Fold<int32_t>(part, FSEEN_FILL_COLOUR, &part->fillColour, colour, 255);
    any = true;
  }
  // Each line as a record with the side it is on: a table's outer lines
  // copied out of its cells' borders, the others' lines in place.
  auto foldLine = [&](const BORDERLINESTR& l, bool mirrored, bool record) {
    // The width a line shows: a falling double line (a rising one on a
    // mirrored side) holds it last.
    const int32_t shown = l.kind == 2 && l.width[2] < l.width[0] ? l.width[2] : l.width[0];
    Fold<int32_t>(part, FSEEN_LINE_WIDTH, &part->lineWidth, txtLineWidthIndex(shown), INT32_MIN);
    Fold<int32_t>(part, FSEEN_LINE_STYLE, &part->lineStyle, txtLineStyleIndex(l, mirrored), INT32_MIN);
    Fold<int32_t>(part, FSEEN_LINE_COLOUR, &part->lineColour, l.kind == 0 ? -3 : l.color, 255);
    if (record) {
      // The record itself: outer widths exchanged on mirrored sides.
      BORDERLINESTR r = l;
      if (mirrored) std::swap(r.width[0], r.width[2]);
      if (!(part->seen & FSEEN_LINE)) {
        part->seen |= FSEEN_LINE;
        part->line = r;
      } else {
        if (part->line.kind != r.kind) part->line.kind = 255;
        if (part->line.color != r.color) part->line.color = 255;
        for (int32_t i = 0; i < 3; ++i)
          if (part->line.width[i] != r.width[i]) part->line.width[i] = 0x8000;
      }
    }
    any = true;
  };
  if (o->type == OBJ_TABLE) {
    auto fold = [&foldLine](const BORDERLINESTR& l, bool mirrored) { foldLine(l, mirrored, true); };
    txtEditTableLines(d, o, [](BORDERLINESTR& l, bool mirrored, void* c) { (*static_cast<decltype(fold)*>(c))(l, mirrored); },
                      &fold);
  }
  for (int32_t k = 0; k < n; ++k) {
    // A line object counts as a single line of its colour and width (no
    // line at width 0).
    BORDERLINESTR l{};
    if (lines[k].record) {
      l = *lines[k].record;
    } else {
      l.kind = *lines[k].width ? 1 : 0;
      l.color = *lines[k].colour;
      l.width[0] = *lines[k].width;
    }
    foldLine(l, lines[k].mirrored, lines[k].record != nullptr);
  }
  // Text appearance of frames, effects and rings: the shadow, and the
  // whole appearance with the fields that differ marked.
  TEXTFXSTR fx{};
  bool hasFx = true;
  switch (o->type) {
    case OBJ_TEXTFRAME: viaCanvas::objTextFxFromRecord(&static_cast<TEXTFRAMESTR*>(o)->attrs, &fx); break;
    case OBJ_CIRCTEXT: viaCanvas::objTextFxFromRecord(&static_cast<CIRCTEXTSTR*>(o)->attrs, &fx); break;
    case OBJ_TEXTEFFECT: fx = static_cast<TEXTEFFECTSTR*>(o)->appearance; break;
    default: hasFx = false; break;
  }
  if (hasFx) {
    Fold<int32_t>(part, FSEEN_SHADOW, &part->shadow, fx.shadowFill.kind != 0 ? 1 : 0, -1);
    if (!(part->seen & FSEEN_TEXTFX)) {
      part->seen |= FSEEN_TEXTFX;
      part->textFx = fx;
    } else {
      MergeTextFx(fx, &part->textFx);
    }
    any = true;
  }
  return any;
}

int32_t txtStripLineStyleItems(const FMTSUMMARYSTR* part) {
  return part && (part->seen & FSEEN_LINE) ? 5 : 2;
}

void txtGetSelectionObjectAttributes(VIEWSTR* view, FMTSUMMARYSTR* part) {
  if (!part) return;
  *part = FMTSUMMARYSTR{};
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d || view->currentPage < 0 || view->currentPage >= d->pageCount || !d->pages) return;
  for (OBJECTSTR* o = d->pages[view->currentPage].firstObject; o; o = o->next)
    if (o->state & OS_SELECTED) txtFoldObjectAttributes(d, o, part);
}

const TXTOBJSTRIPSTATE* txtObjectStripState() { return &Objects(); }

void txtUpdateObjectStrip(DOCUMENTSTR* d, const FMTSUMMARYSTR* part, int32_t force) {
  if (!part || !StripsShown()) return;
  TXTSTRIPSTATE& st = Strip();
  TXTOBJSTRIPSTATE& os = Objects();
  const FMTSUMMARYSTR& was = st.objects;
  const uint32_t seen = part->seen;
  // Whether a control is due: forced, its seen bit changed, or its value.
  auto due = [&](uint32_t bit, bool valueChanged) {
    return force || ((seen ^ was.seen) & bit) || valueChanged;
  };
  auto sent = [&] { ++os.sends; };
  // The transparency boxes: the percent of clearness.
  auto percent = [](int32_t alpha) { return alpha < 0 ? -1 : gxSMulDiv(255 - alpha, 100, 255); };
  if (due(FSEEN_FILL_ALPHA, part->fillAlpha != was.fillAlpha)) {
    txtSetStripListValue(&os.controls[TXT_OBJ_FILL_ALPHA], seen & FSEEN_FILL_ALPHA, percent(part->fillAlpha), 0, force != 0);
    sent();
  }
  if (due(FSEEN_LINE_ALPHA, part->lineAlpha != was.lineAlpha)) {
    txtSetStripListValue(&os.controls[TXT_OBJ_LINE_ALPHA], seen & FSEEN_LINE_ALPHA, percent(part->lineAlpha), 0, force != 0);
    sent();
  }
  // The line style list holds all five styles once a line record was seen.
  const int32_t styles = txtStripLineStyleItems(part);
  if (due(FSEEN_LINE_STYLE, part->lineStyle != was.lineStyle || styles != os.controls[TXT_OBJ_LINE_STYLE].items)) {
    txtSetStripListValue(&os.controls[TXT_OBJ_LINE_STYLE], seen & FSEEN_LINE_STYLE, part->lineStyle, styles, force != 0);
    sent();
  }
  if (due(FSEEN_LINE_WIDTH, part->lineWidth != was.lineWidth)) {
    txtSetStripListValue(&os.controls[TXT_OBJ_LINE_WIDTH], seen & FSEEN_LINE_WIDTH, part->lineWidth, 8, force != 0);
    sent();
  }
  if (due(FSEEN_FILL_COLOUR, part->fillColour != was.fillColour)) {
    txtSetStripColorValue(d, &os.controls[TXT_OBJ_FILL_COLOUR], seen & FSEEN_FILL_COLOUR, part->fillColour);
    Enable(21075, seen & FSEEN_FILL_COLOUR);
    sent();
  }
  if (due(FSEEN_LINE_COLOUR, part->lineColour != was.lineColour)) {
    txtSetStripColorValue(d, &os.controls[TXT_OBJ_LINE_COLOUR], seen & FSEEN_LINE_COLOUR, part->lineColour);
    sent();
  }
  if (due(FSEEN_SHADOW, part->shadow != was.shadow)) {
    TXTSTRIPCONTROL& c = os.controls[TXT_OBJ_SHADOW];
    c.enabled = (seen & FSEEN_SHADOW) ? 1 : 0;
    c.value = part->shadow;
    for (int32_t item : {21068, 21069, 21070}) Enable(item, c.enabled != 0);
    gxSendCtlStrips(21068, GXCTL_SETSTATE, static_cast<WPARAM>(c.value), 0);
    sent();
  }
  st.objects = *part;
}

void txtRefreshObjectStrip(DOCUMENTSTR* d, VIEWSTR* view) {
  if (!d || !view || !view->active) return;
  FMTSUMMARYSTR part;
  txtGetSelectionObjectAttributes(view, &part);
  // The character part stays as the character controls last showed it.
  part.chars = Strip().objects.chars;
  txtUpdateObjectStrip(d, &part, 1);
}
