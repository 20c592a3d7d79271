// The Character dialog (see chardlg.h).
#include "dialogs/chardlg.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

#include "dialogs/colortable.h"
#include "dialogs/dlgitems.h"
#include "doc/document.h"
#include "doc/idleupdate.h"
#include "doc/fmtservices.h"
#include "doc/fmttables.h"
#include "doc/services.h"
#include "doc/textfx.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxmemman/pool.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/display.h"
#include "gxwin/gxwin.h"
#include "text/charfmt.h"
#include "text/charsel.h"
#include "text/charstyles.h"
#include "store/fmtcopy.h"
#include "text/fmttables.h"
#include "text/fmtstrip.h"
#include "text/layout.h"

namespace {

constexpr uint16_t kMark16 = 0x8000;
constexpr uint8_t kMark8 = 255;
constexpr int8_t kMarkOffset = 127;
constexpr uint32_t kProductTitle = 900;
constexpr int32_t kMaxPoints = 999;

using dlgitems::Indeterminate;
// A mixed item shows indeterminate; its value is none a control takes, so
// whatever the user stores counts as a change.
void SetMixed(GXGENDIALOGSTR* it) {
  it->flags |= DLG_ITEM_MIXED;
  it->value = -1;
}
void SetValue(GXGENDIALOGSTR* it, int64_t v) {
  it->flags &= ~DLG_ITEM_MIXED;
  it->value = v;
}
void SetByte(GXGENDIALOGSTR* it, uint8_t v, int32_t shown) {
  if (v == kMark8) SetMixed(it);
  else SetValue(it, shown);
}
void SetText(GXGENDIALOGSTR* it, const char16_t* text) {
  if (!it->text || it->textSize <= 0) return;
  std::fill(it->text, it->text + it->textSize, u'\0');
  for (int32_t i = 0; text && text[i] && i < it->textSize - 1; ++i) it->text[i] = text[i];
}

struct AttrItem {
  int32_t item;
  uint16_t mask;
  int32_t shift;
  uint8_t mixed;
};
// The on/off attributes of the attribute word.
constexpr AttrItem kFlags[] = {{CDI_ITALIC, CF_ITALIC, 7, CFM_ITALIC},
                               {CDI_CAPS, CF_CAPS, 9, CFM_CAPS},
                               {CDI_STRIKE, CF_STRIKE, 11, CFM_STRIKE},
                               {CDI_DOUBLE, CF_DOUBLE, 6, CFM_DOUBLE}};

const CHARSTYLESTR* StyleAt(DOCUMENTSTR* d, int32_t index) {
  if (!d->charStyles.entries || index < 0 || index >= d->charStyles.count) return nullptr;
  return &d->charStyles.entries[index];
}
const CHARFMTSTR* StyleFormat(DOCUMENTSTR* d, int32_t index) {
  const CHARSTYLESTR* style = StyleAt(d, index);
  if (!style || !d->charFormats.entries || style->charFormat >= d->charFormats.count) return nullptr;
  return &d->charFormats.entries[style->charFormat];
}

// The size the items were last filled with, in design units and as the
// whole points the size box shows: a box still showing those points gives
// the size back unrounded (298 units show as 17 points and must not come
// back as 283 or 300 when the user changed something else).
struct ShownSize {
  int32_t points = -1;
  int16_t units = 0;
};
ShownSize g_shownSize;

void dlgCharFormatToItems(DOCUMENTSTR* d, const CHARFMTSTR& s, GXGENDIALOGSTR* it, int32_t count, int32_t* baseSize = nullptr) {
  // The style-definition items: based-on style, shortcut key, relative
  // size (the base style's size in points goes to *baseSize).
  if (count > CDI_RELATIVE_PERCENT && static_cast<uint16_t>(s.style) != kMark16) {
    const CHARSTYLESTR* style = StyleAt(d, s.style);
    const int32_t base = style ? style->baseStyle : 0;
    if (const CHARFMTSTR* bf = StyleFormat(d, base))
      if (baseSize) *baseSize = gxSMulDiv(bf->size, 72, 1200);
    SetText(&it[CDI_BASED_ON], StyleAt(d, base) ? StyleAt(d, base)->name : u"");
    SetValue(&it[CDI_BASED_ON], base);
    if (style && style->relativeSize) {
      SetValue(&it[CDI_RELATIVE], 1);
      SetValue(&it[CDI_RELATIVE_PERCENT], style->relativeSize);
    } else {
      SetValue(&it[CDI_RELATIVE], 0);
      SetMixed(&it[CDI_RELATIVE_PERCENT]);
    }
    docDecodeStyleKey(style ? style->shortcut : 0, &it[CDI_KEY], &it[CDI_KEY_MOD1], &it[CDI_KEY_MOD2]);
  }
  // Style: its name, or an indeterminate box.
  if (static_cast<uint16_t>(s.style) == kMark16) {
    SetMixed(&it[CDI_STYLE]);
  } else {
    SetValue(&it[CDI_STYLE], s.style);
    if (d->charStyles.entries && s.style >= 0 && s.style < d->charStyles.count)
      SetText(&it[CDI_STYLE], d->charStyles.entries[s.style].name);
  }
  if (static_cast<uint16_t>(s.font) == kMark16) {
    SetMixed(&it[CDI_FONT]);
  } else {
    int32_t count = 0;
    const DOCFONTSTR* fonts = txtFonts(d, &count);
    if (fonts && s.font >= 0 && s.font < count) {
      char16_t face[DOCFONT_FACE_UNITS] = {};
      std::memcpy(face, fonts[s.font].face, sizeof face - sizeof(char16_t));
      SetText(&it[CDI_FONT], face);
    }
  }
  g_shownSize = ShownSize{};
  if (static_cast<uint16_t>(s.size) == kMark16) {
    SetMixed(&it[CDI_SIZE]);
  } else {
    g_shownSize = ShownSize{gxSMulDiv(s.size, 72, 1200), s.size};
    SetValue(&it[CDI_SIZE], g_shownSize.points);
  }
  SetByte(&it[CDI_COLOUR], s.color, s.color);
  SetByte(&it[CDI_SPACING], s.spacing, s.spacing + 50);
  SetByte(&it[CDI_WIDTH], s.pitch, s.pitch + 50);
  SetByte(&it[CDI_SIZE_PERCENT], s.superSize, s.superSize);
  // Small capitals: the check shows whether there is a percentage; off,
  // the percentage shows nothing.
  if (s.smallCaps == kMark8) {
    SetMixed(&it[CDI_SMALL_CAPS]);
    SetMixed(&it[CDI_SMALL_CAPS_PERCENT]);
  } else {
    SetValue(&it[CDI_SMALL_CAPS], s.smallCaps ? 1 : 0);
    if (s.smallCaps) SetValue(&it[CDI_SMALL_CAPS_PERCENT], s.smallCaps);
    else SetMixed(&it[CDI_SMALL_CAPS_PERCENT]);
  }
  // Small capitals and all capitals exclude each other: the one that is
  // on switches the other off.
  const bool smallCaps = s.smallCaps != kMark8 && s.smallCaps;
  const bool caps = !(s.mixed & CFM_CAPS) && (s.attributes & CF_CAPS);
  dlgitems::Enable(&it[CDI_CAPS], !smallCaps);
  dlgitems::Enable(&it[CDI_SMALL_CAPS], !caps);
  dlgitems::Enable(&it[CDI_SMALL_CAPS_PERCENT], !caps);
  if (s.mixed & CFM_WEIGHT) SetMixed(&it[CDI_BOLD]);
  else SetValue(&it[CDI_BOLD], (s.attributes & CF_WEIGHT) > 6 ? 1 : 0);
  if (s.mixed & CFM_UNDERLINE) SetMixed(&it[CDI_UNDERLINE]);
  else SetValue(&it[CDI_UNDERLINE], ((s.attributes & CF_UNDERLINE) >> 4) + 1);
  for (const AttrItem& a : kFlags) {
    if (s.mixed & a.mixed) SetMixed(&it[a.item]);
    else SetValue(&it[a.item], (s.attributes & a.mask) >> a.shift);
  }
  // Position: raised for a positive offset, lowered for a negative one;
  // normal shows no percentages.
  if (s.offset == kMarkOffset) {
    SetMixed(&it[CDI_POSITION]);
    SetMixed(&it[CDI_OFFSET]);
    SetMixed(&it[CDI_SIZE_PERCENT]);
    it[CDI_OFFSET].flags |= GXDLG_DISABLED;
    it[CDI_SIZE_PERCENT].flags |= GXDLG_DISABLED;
  } else if (s.offset == 0) {
    SetValue(&it[CDI_POSITION], 1);
    SetMixed(&it[CDI_OFFSET]);
    SetMixed(&it[CDI_SIZE_PERCENT]);
    it[CDI_OFFSET].flags |= GXDLG_DISABLED;
    it[CDI_SIZE_PERCENT].flags |= GXDLG_DISABLED;
  } else {
    SetValue(&it[CDI_POSITION], s.offset > 0 ? 2 : 3);
    SetValue(&it[CDI_OFFSET], s.offset > 0 ? s.offset : -s.offset);
  }
}

// The dialog's own reactions while it runs: small capitals and all
// capitals exclude each other; a raised or lowered position fills its
// percentages.
LRESULT CharacterProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != GXDLG_ITEMCHANGED) return 0;
  const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
  if (!n || !n->items || n->count < static_cast<int32_t>(DLG_CHARACTER_ITEMS)) return 0;
  GXGENDIALOGSTR* it = n->items;
  auto store = [](GXGENDIALOGSTR* item, int64_t v) {
    item->value = v;
    item->flags = (item->flags & ~DLG_ITEM_MIXED) | GXDLG_CHANGED;
  };
  switch (static_cast<int32_t>(wParam)) {
    case CDI_CAPS:
      if (it[CDI_CAPS].value) {
        store(&it[CDI_SMALL_CAPS], 0);
        it[CDI_SMALL_CAPS].flags |= GXDLG_DISABLED;
        it[CDI_SMALL_CAPS_PERCENT].flags |= GXDLG_DISABLED;
      } else {
        it[CDI_SMALL_CAPS].flags &= ~GXDLG_DISABLED;
        it[CDI_SMALL_CAPS_PERCENT].flags &= ~GXDLG_DISABLED;
      }
      break;
    case CDI_SMALL_CAPS:
      if (it[CDI_SMALL_CAPS].value) {
        store(&it[CDI_SMALL_CAPS_PERCENT], 75);
        store(&it[CDI_CAPS], 0);
        it[CDI_CAPS].flags |= GXDLG_DISABLED;
      } else {
        it[CDI_SMALL_CAPS_PERCENT].flags = (it[CDI_SMALL_CAPS_PERCENT].flags | DLG_ITEM_MIXED) & ~GXDLG_CHANGED;
        it[CDI_CAPS].flags &= ~GXDLG_DISABLED;
      }
      break;
    case CDI_SMALL_CAPS_PERCENT:
      store(&it[CDI_SMALL_CAPS], 1);
      break;
    case CDI_POSITION:
      if (it[CDI_POSITION].value == 2 || it[CDI_POSITION].value == 3) {
        store(&it[CDI_OFFSET], it[CDI_POSITION].value == 2 ? 30 : 25);
        it[CDI_OFFSET].flags &= ~GXDLG_DISABLED;
        it[CDI_SIZE_PERCENT].flags &= ~GXDLG_DISABLED;
        if (Indeterminate(it[CDI_SIZE_PERCENT])) store(&it[CDI_SIZE_PERCENT], 80);
      } else {
        for (int32_t i : {CDI_OFFSET, CDI_SIZE_PERCENT}) {
          it[i].flags = (it[i].flags | DLG_ITEM_MIXED | GXDLG_DISABLED) & ~GXDLG_CHANGED;
        }
      }
      break;
    default:
      break;
  }
  return 0;
}

uint8_t ReadByte(const GXGENDIALOGSTR& it, int32_t less) {
  if (Indeterminate(it)) return kMark8;
  return static_cast<uint8_t>(std::clamp<int64_t>(it.value - less, 0, 254));
}

// The items back into a summary. With resolve the face is added to the
// document's fonts (-1 when it cannot be); without, the font is left 0
// (the sample reads the face from its item).
int32_t dlgCharItemsToFormat(DOCUMENTSTR* d, const GXGENDIALOGSTR* it, CHARFMTSTR* s, bool resolve = true) {
  const uint8_t keptMark = s->freeMark;
  *s = CHARFMTSTR{};
  s->freeMark = keptMark;
  // A style box the user left alone leaves the style as it is.
  const GXGENDIALOGSTR& style = it[CDI_STYLE];
  if (Indeterminate(style) || !(style.flags & GXDLG_CHANGED) || !style.text) {
    s->style = static_cast<int16_t>(kMark16);
  } else {
    const int32_t found = dlgFindCharStyle(d, style.text);
    s->style = static_cast<int16_t>(found < 0 ? 0 : found);
  }
  const GXGENDIALOGSTR& face = it[CDI_FONT];
  if (Indeterminate(face) || !face.text || !face.text[0]) {
    s->font = static_cast<int16_t>(kMark16);
  } else if (!resolve) {
    s->font = 0;
  } else {
    DOCFONTSTR entry{};
    for (int32_t i = 0; i < DOCFONT_FACE_UNITS - 1 && i < face.textSize && face.text[i]; ++i) entry.face[i] = face.text[i];
    const int32_t font = txtAddFont(d, &entry);
    if (font < 0 || font > 0x7FFF) return -1;
    s->font = static_cast<int16_t>(font);
  }
  if (Indeterminate(it[CDI_SIZE])) {
    s->size = static_cast<int16_t>(kMark16);
  } else {
    const int64_t points = std::clamp<int64_t>(it[CDI_SIZE].value, 0, kMaxPoints);
    s->size = static_cast<int16_t>(std::max(0, gxSMulDiv(static_cast<int32_t>(points), 1200, 72)));
    if (g_shownSize.points >= 0 && it[CDI_SIZE].value == g_shownSize.points) s->size = g_shownSize.units;
  }
  s->value = static_cast<int16_t>(kMark16);
  s->color = ReadByte(it[CDI_COLOUR], 0);
  s->spacing = ReadByte(it[CDI_SPACING], 50);
  s->pitch = ReadByte(it[CDI_WIDTH], 50);
  s->smallCaps = ReadByte(it[CDI_SMALL_CAPS_PERCENT], 0);
  if (!Indeterminate(it[CDI_SMALL_CAPS]) && it[CDI_SMALL_CAPS].value == 0) s->smallCaps = 0;
  if (Indeterminate(it[CDI_BOLD])) s->mixed |= CFM_WEIGHT;
  else s->attributes |= it[CDI_BOLD].value ? 7 : 4;
  if (Indeterminate(it[CDI_UNDERLINE])) s->mixed |= CFM_UNDERLINE;
  else s->attributes |= static_cast<uint16_t>(((std::clamp<int64_t>(it[CDI_UNDERLINE].value, 1, 4) - 1) << 4) & CF_UNDERLINE);
  for (const AttrItem& a : kFlags) {
    if (Indeterminate(it[a.item])) s->mixed |= a.mixed;
    else if (it[a.item].value) s->attributes |= a.mask;
  }
  s->superSize = ReadByte(it[CDI_SIZE_PERCENT], 0);
  // The position: normal also clears the size percentage.
  const GXGENDIALOGSTR& position = it[CDI_POSITION];
  const int64_t offset = std::clamp<int64_t>(it[CDI_OFFSET].value, 0, 100);
  if (Indeterminate(position)) {
    s->offset = kMarkOffset;
  } else if (position.value == 2) {
    s->offset = Indeterminate(it[CDI_OFFSET]) ? kMarkOffset : static_cast<int8_t>(offset);
  } else if (position.value == 3) {
    s->offset = Indeterminate(it[CDI_OFFSET]) ? kMarkOffset : static_cast<int8_t>(-offset);
  } else {
    s->offset = 0;
    s->superSize = 0;
  }
  return 1;
}

// The installed font whose face matches `face` (case ignored, on at most
// 30 characters), for its spelling and kind; null when none does.
const DOCFONTSTR* dlgFindInstalledFont(const char16_t* face) {
  int32_t fonts = 0;
  const DOCFONTSTR* installed = prnInstalledFonts(&fonts);
  for (int32_t i = 0; installed && face && i < fonts; ++i) {
    int32_t k = 0;
    while (k < 30 && installed[i].face[k] && face[k] && std::towlower(installed[i].face[k]) == std::towlower(face[k]))
      ++k;
    if (k == 30 || (!installed[i].face[k] && !face[k])) return &installed[i];
  }
  return nullptr;
}

// The sample: the sample item's text in the settings the items show, in
// their colour (light grey when mixed) on white, or on grey when the
// colour is too light to see on white; a line marks the baseline. Nothing
// is written when the face or the size is mixed.
void dlgDrawCharSample(DOCUMENTSTR* d, const GXGENDIALOGSTR* it, HDC dc, RECT rc) {
  gxFrame(dc, &rc, 1, 1, gxGetStockBrush(5));
  rc = RECT{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
  CHARFMTSTR s{};
  if (dlgCharItemsToFormat(d, it, &s, false) < 0) {
    gxFillRect(dc, &rc, gxGetStockBrush(4));
    return;
  }
  const uint32_t colour = s.color == kMark8 ? 0xC0C0C0 : objGetColorValue(d, s.color, 0);
  const int32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  const int32_t brightness = (r * 30 + 50) / 100 + (g * 60 + 50) / 100 + (b * 10 + 50) / 100;
  gxFillRect(dc, &rc, gxGetStockBrush(brightness > 220 ? 5 : 4));
  const GXGENDIALOGSTR& sample = it[CDI_SAMPLE];
  int32_t length = 0;
  while (sample.text && length < 80 && length < sample.textSize && sample.text[length]) ++length;
  if (static_cast<uint16_t>(s.font) == kMark16 || static_cast<uint16_t>(s.size) == kMark16) length = 0;
  GXFONTSPEC spec{};
  const int32_t ppi = std::max(1, gxGetDeviceCaps(dc, GX_LOGPIXELSY));
  int32_t height = gxSMulDiv(s.size > 0 ? s.size : 200, ppi, 1200);
  // The face as the installed fonts spell it, with its kind.
  const GXGENDIALOGSTR& face = it[CDI_FONT];
  uint8_t kind = 0;
  const char16_t* spelled = face.text;
  if (const DOCFONTSTR* found = dlgFindInstalledFont(face.text)) {
    spelled = found->face;
    kind = found->kind;
  }
  for (int32_t i = 0; spelled && i < GX_FACE_UNITS - 1 && i < 30 && spelled[i]; ++i) spec.face[i] = spelled[i];
  spec.style = static_cast<uint16_t>((s.attributes & 0x1FFF) | (kind << GX_FS_KIND_SHIFT));
  spec.spacing = s.spacing == kMark8 ? 50 : s.spacing;
  spec.width = s.pitch == kMark8 ? 50 : s.pitch;
  if (s.smallCaps != kMark8) spec.smallCaps = s.smallCaps;
  int32_t shift = 0;
  if (s.offset != 0 && s.offset != kMarkOffset) {
    shift = height * s.offset / 100;
    if (s.superSize != kMark8) height = height * s.superSize / 100;
  }
  spec.height = static_cast<uint16_t>(std::clamp(height, 1, 0xFFFF));
  HFONT font = gxCreateFont(dc, &spec);
  if (!font) return;
  const int32_t saved = gxSaveDC(dc);
  HFONT old = gxSelectFont(dc, font);
  SIZE extent{};
  if (length > 0) gxGetTextExtent(dc, sample.text, length, &extent);
  GXTEXTMETRIC tm{};
  gxGetTextMetric(dc, &tm);
  const int32_t x = std::max<int32_t>(rc.left, (rc.left + rc.right - extent.cx) / 2);
  const int32_t baseline = std::min<int32_t>(rc.bottom - 1, (rc.top + rc.bottom + extent.cy) / 2);
  if (baseline > rc.top && baseline < rc.bottom) {
    gxMoveTo(dc, rc.left, baseline, nullptr);
    gxLineTo(dc, rc.right, baseline);
  }
  if (length > 0) {
    gxIntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
    gxSetTextColor(dc, colour);
    gxExtTextOut(dc, x, baseline - shift - tm.ascent, 0, nullptr, sample.text, length, nullptr);
  }
  gxSelectFont(dc, old);
  gxDeleteFont(font);
  gxRestoreDC(dc, saved);
}

// What the dialog's buttons and style box reach while it runs.
struct CharacterRun {
  HWND owner;
  DOCUMENTSTR* document;
  VIEWSTR* view;
  GXGENDIALOGSTR* items;
  int32_t count;
  int32_t options;
  bool styleMode;
  bool stylesChanged;  // also: the style edit's undo step exists
  int32_t baseSize;    // points of the current style's base style
  char16_t name[24];   // the style being edited
  int32_t done;        // Cancel reads "&Done"
  int16_t sizes[DLG_FACE_SIZES];  // the size box's list (points)
  CHARSTYLESTR** styles;          // the style boxes' list (the document's pool)
};

DLGFACESTR g_face{};
// The page of the dialog shown last (1 and 2 the format pages, 3 the
// style definition), for the run of the program.
int64_t g_page = 1;

// The style boxes list the styles that are neither hidden nor deleted
// (made again whenever the items are filled); the font box the installed
// fonts.
void ListStyles(CharacterRun* r) {
  int32_t n = 0;
  if (CHARSTYLESTR** list = docListCharStyles(r->document, r->styles, &n)) r->styles = list;
  else n = 0;
  for (int32_t i : {CDI_STYLE, CDI_BASED_ON})
    if (i < r->count) dlgitems::SetList(&r->items[i], r->styles, n, sizeof(CHARSTYLESTR*));
  int32_t fonts = 0;
  const DOCFONTSTR* installed = prnInstalledFonts(&fonts);
  dlgitems::SetList(&r->items[CDI_FONT], installed, fonts, DOCFONT_BYTES);
  g_face.listedStyles = n;
  g_face.listedFonts = r->items[CDI_FONT].entryCount;
}

// The size box's list for the face in the font box: the standard sizes
// for no face, else the sizes the face offers on the measuring context
// (none for a face that is not installed); each size once. The note
// under the font box says what kind of face it is.
void dlgFillCharSizes(CharacterRun* r) {
  GXGENDIALOGSTR& face = r->items[CDI_FONT];
  const bool none = Indeterminate(face) || !face.text || !face.text[0];
  TXTSIZELIST list{};
  int32_t kind = 0;
  if (none) {
    txtEnumFontSizes(nullptr, nullptr, GX_FONTTYPE_TRUETYPE, reinterpret_cast<LPARAM>(&list));
  } else if (HDC dc = prnMeasuringContext()) {
    struct Found {
      TXTSIZELIST* list;
      int32_t kind;
    } found{&list, 0};
    gxEnumFonts(dc, face.text, [](const GXFONTSPEC* f, const GXTEXTMETRIC* m, int type, LPARAM user) -> int {
      auto* out = reinterpret_cast<Found*>(user);
      out->kind |= type;
      return txtEnumFontSizes(f, m, type, reinterpret_cast<LPARAM>(out->list));
    }, reinterpret_cast<LPARAM>(&found));
    kind = found.kind;
  }
  int32_t n = 0;
  for (int32_t i = 0; i < list.count && n < DLG_FACE_SIZES; ++i) {
    int32_t points = 0, digits = 0;
    for (const char16_t* t = list.items[i]; *t >= u'0' && *t <= u'9' && digits < 4; ++t, ++digits)
      points = points * 10 + (*t - u'0');
    if (digits) r->sizes[n++] = static_cast<int16_t>(points);
  }
  GXGENDIALOGSTR& size = r->items[CDI_SIZE];
  size.entries = n ? reinterpret_cast<const char16_t* const*>(r->sizes) : nullptr;
  size.entryCount = n;
  size.entrySize = n ? 2 : 0;
  std::copy(r->sizes, r->sizes + n, g_face.sizes);
  g_face.sizeCount = n;
  uint32_t note = 0;
  if (kind & GX_FONTTYPE_TRUETYPE) note = MSG_TRUETYPE_FONT;
  else if (kind & GX_FONTTYPE_DEVICE) note = MSG_PRINTER_FONT;
  if (note) dlgitems::LoadText(note, g_face.note, 128);
  else std::fill(std::begin(g_face.note), std::end(g_face.note), u'\0');
}

constexpr int32_t kUndoCharStyleEdit = 55;

void SetName(CharacterRun* r, const char16_t* text) {
  std::fill(std::begin(r->name), std::end(r->name), u'\0');
  for (int32_t i = 0; text && i < 23 && text[i]; ++i) r->name[i] = text[i];
}

// The size must be mixed or a point size from 1 to 999 (message 2089).
bool SizeAccepted(CharacterRun* r) {
  const GXGENDIALOGSTR& size = r->items[CDI_SIZE];
  if (Indeterminate(size) || (size.value >= 1 && size.value <= kMaxPoints)) return true;
  gxMessageBoxHelp(r->owner, GXMAKEINTRESOURCE(MSG_POINT_SIZE), GXMAKEINTRESOURCE(kProductTitle), 0x10, 0);
  return false;
}

// The items filled from a format; every item counts as changed, so that
// what they show is what the dialog hands back.
void LoadItems(CharacterRun* r, const CHARFMTSTR& format) {
  ListStyles(r);
  dlgCharFormatToItems(r->document, format, r->items, r->count, &r->baseSize);
  for (int32_t i = 0; i < r->count && i < 27; ++i) r->items[i].flags |= GXDLG_CHANGED;
}

// A style's format into the items (nothing for a name that is no style).
bool dlgLoadCharStyle(CharacterRun* r, int32_t index) {
  const CHARFMTSTR* format = StyleFormat(r->document, index);
  if (!format) return false;
  CHARFMTSTR f = *format;
  f.style = static_cast<int16_t>(index);
  LoadItems(r, f);
  return true;
}

// A style and its format built from the items: fields the items leave
// mixed keep the values of the style of that name (else style 0); the
// base is the style named in the based-on box (0 when none). False when
// the face cannot be added to the document's fonts or there is no name.
bool dlgBuildCharStyle(CharacterRun* r, const char16_t* name, CHARFMTSTR* format, CHARSTYLESTR* style) {
  DOCUMENTSTR* d = r->document;
  GXGENDIALOGSTR* it = r->items;
  *style = CHARSTYLESTR{};
  const char16_t* given = name && name[0] ? name : it[CDI_STYLE].text;
  for (int32_t i = 0; given && i < 23 && given[i]; ++i) style->name[i] = given[i];
  if (!style->name[0]) return false;
  CHARFMTSTR shown{};
  if (dlgCharItemsToFormat(d, it, &shown) < 0) return false;
  const int32_t existing = dlgFindCharStyle(d, style->name);
  const CHARFMTSTR* current = StyleFormat(d, existing >= 0 ? existing : 0);
  *format = current ? *current : CHARFMTSTR{};
  shown.style = static_cast<int16_t>(kMark16);
  dlgApplyCharSummary(&shown, format);
  format->mixed = 0;
  format->style = static_cast<int16_t>(existing >= 0 ? existing : d->charStyles.count);
  const int32_t base = it[CDI_BASED_ON].text ? dlgFindCharStyle(d, it[CDI_BASED_ON].text) : -1;
  style->baseStyle = static_cast<int16_t>(base >= 0 ? base : 0);
  style->shortcut = docEncodeStyleKey(&it[CDI_KEY], &it[CDI_KEY_MOD1], &it[CDI_KEY_MOD2]);
  const GXGENDIALOGSTR& relative = it[CDI_RELATIVE];
  if (!Indeterminate(relative) && relative.value && !Indeterminate(it[CDI_RELATIVE_PERCENT]))
    style->relativeSize = static_cast<uint16_t>(std::clamp<int64_t>(it[CDI_RELATIVE_PERCENT].value, 1, 999));
  return true;
}

// The first style edit of an opening of the dialog begins its undo step.
bool dlgBeginCharStyleEdit(CharacterRun* r) {
  dlgitems::SetDoneButton(nullptr, &g_face, &r->done);
  if (r->stylesChanged) return true;
  if (!r->view || !docBeginCharStyleUndo(r->view, kUndoCharStyleEdit)) return false;
  r->stylesChanged = true;
  r->document->modified = 1;
  return true;
}

// Add/Change: the style named in the state stored from the items; the
// view's text laid out again; the style box shows the stored style.
bool dlgDefineCharStyle(CharacterRun* r) {
  if (!SizeAccepted(r)) return false;
  CHARFMTSTR format{};
  CHARSTYLESTR style{};
  if (!dlgBuildCharStyle(r, r->name, &format, &style)) return false;
  if (!dlgBeginCharStyleEdit(r)) return false;
  const int32_t index = dlgStoreCharStyle(r->document, &style, &format);
  if (index < 0) return false;
  if (r->view) txtReformatDocument(r->document, r->view);
  SetText(&r->items[CDI_STYLE], r->document->charStyles.entries[index].name);
  SetName(r, r->document->charStyles.entries[index].name);
  dlgLoadCharStyle(r, index);
  return true;
}

// Before another style is chosen, or on OK: a style whose items differ
// from what is stored (or a name that is no style yet) is offered for
// saving.
void dlgOfferCharStyleSave(CharacterRun* r) {
  if (!r->styleMode || !r->name[0]) return;
  CHARFMTSTR format{};
  CHARSTYLESTR style{};
  if (!dlgBuildCharStyle(r, r->name, &format, &style)) return;
  DOCUMENTSTR* d = r->document;
  const int32_t index = dlgFindCharStyle(d, style.name);
  if (index >= 0) {
    const CHARSTYLESTR* stored = StyleAt(d, index);
    const CHARFMTSTR* f = StyleFormat(d, index);
    const int32_t base = stored->baseStyle == index ? 0 : stored->baseStyle;
    if (f && base == style.baseStyle && dlgCompareCharFormats(f, &format, 100) == 0) return;
  }
  if (gxMessageBoxHelp(r->owner, GXMAKEINTRESOURCE(MSG_SAVE_STYLE), GXMAKEINTRESOURCE(kProductTitle), 4, 0) == 6)
    dlgDefineCharStyle(r);
}

// Style mode: the chosen style's format fills what the items leave mixed.
void dlgEnterCharStyleMode(CharacterRun* r) {
  CHARFMTSTR s{};
  if (dlgCharItemsToFormat(r->document, r->items, &s) < 0) return;
  int32_t index = Indeterminate(r->items[CDI_STYLE]) || !r->items[CDI_STYLE].text
                      ? 0
                      : dlgFindCharStyle(r->document, r->items[CDI_STYLE].text);
  if (index < 0) index = 0;
  r->styleMode = true;
  dlgitems::SetTitle(nullptr, &g_face, MSG_DEFINE_CHAR_STYLE);
  if (const CHARFMTSTR* f = StyleFormat(r->document, index)) docResolveMixedCharFormat(&s, f);
  s.style = static_cast<int16_t>(index);
  LoadItems(r, s);
  if (const CHARSTYLESTR* style = StyleAt(r->document, index)) SetName(r, style->name);
}

// "Delete character style '%s'?" with the style's name.
bool ConfirmDelete(CharacterRun* r, const char16_t* name) {
  char16_t pattern[128] = {};
  gxLoadString(gxGetAppRes(), MSG_DELETE_CHAR_STYLE, pattern, 128);
  std::u16string text;
  for (int32_t i = 0; pattern[i]; ++i) {
    if (pattern[i] == u'%' && pattern[i + 1] == u's') {
      text += name;
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return gxMessageBoxHelp(r->owner, text.c_str(), GXMAKEINTRESOURCE(MSG_DELETE_STYLE_TITLE), 1, 0) == 1;
}

// Delete: the named style (not the default one) after the question; its
// users go to its heir, whose format the items then show.
void dlgDeleteCharStyle(CharacterRun* r) {
  DOCUMENTSTR* d = r->document;
  const char16_t* text = r->items[CDI_STYLE].text;
  const int32_t index = text ? dlgFindCharStyle(d, text) : -1;
  if (index <= 0) return;
  char16_t name[24] = {};
  std::copy(std::begin(d->charStyles.entries[index].name), std::end(d->charStyles.entries[index].name), name);
  if (!ConfirmDelete(r, name) || !dlgBeginCharStyleEdit(r)) return;
  const int32_t heir = dlgRemoveCharStyle(d, index);
  if (heir < 0) return;
  if (r->view) txtReformatDocument(d, r->view);
  SetText(&r->items[CDI_STYLE], d->charStyles.entries[heir].name);
  SetName(r, d->charStyles.entries[heir].name);
  dlgLoadCharStyle(r, heir);
}

// Rename: the style-name dialog on the current name; the style takes the
// name typed there.
void RenameStyle(CharacterRun* r) {
  DOCUMENTSTR* d = r->document;
  const char16_t* text = r->items[CDI_STYLE].text;
  const int32_t index = text ? dlgFindCharStyle(d, text) : -1;
  if (index < 0) return;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_STYLE_NAME, &count);
  if (!items) return;
  if (count >= 1) SetText(&items[0], d->charStyles.entries[index].name);
  if (count >= 1 && gxGenDialogBox(gxGetAppRes(), DLG_STYLE_NAME, r->owner, nullptr, items, count, 0) &&
      items[0].text && items[0].text[0] && dlgBeginCharStyleEdit(r) && dlgRenameCharStyle(d, index, items[0].text)) {
    SetText(&r->items[CDI_STYLE], d->charStyles.entries[index].name);
    SetName(r, d->charStyles.entries[index].name);
    dlgLoadCharStyle(r, index);
  }
  gxFreeDialogData(items, count);
}

// The style box: a name that is a style counts as chosen (the style being
// edited is offered for saving, then the chosen one's format is loaded,
// unless option 1); any other text is the name of a style to be.
void StyleBoxChanged(CharacterRun* r) {
  const GXGENDIALOGSTR& box = r->items[CDI_STYLE];
  const int32_t index = box.text ? dlgFindCharStyle(r->document, box.text) : -1;
  if (index >= 0 && !(r->options & DLG_CHAR_NO_STYLE_LOAD)) {
    dlgOfferCharStyleSave(r);
    dlgLoadCharStyle(r, index);
  }
  SetName(r, box.text);
}

LRESULT dlgCharacterProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM) {
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    const auto* r = n ? reinterpret_cast<const CharacterRun*>(n->state) : nullptr;
    if (r && n->dc && n->items && static_cast<int32_t>(wParam) == CDI_SAMPLE && n->count > CDI_SAMPLE)
      dlgDrawCharSample(r->document, n->items, n->dc, n->rect);
    return 1;
  }
  if (message == WM_COMMAND) {
    const int32_t control = LOWORD(wParam);
    if (control == IDOK || control == IDCANCEL) return 1;
    auto* r = reinterpret_cast<CharacterRun*>(lParam);
    if (HIWORD(wParam) != 5 || !r || !r->items || r->count <= CDI_RELATIVE_PERCENT) return 0;
    switch (control) {
      case CDC_DEFINE_STYLES:
        if (!(r->options & DLG_CHAR_NO_DEFINE) && !r->styleMode) dlgEnterCharStyleMode(r);
        return 1;
      case CDC_RELOAD_STYLE:
        if (!(r->options & DLG_CHAR_MIXED) && r->items[CDI_STYLE].text)
          dlgLoadCharStyle(r, dlgFindCharStyle(r->document, r->items[CDI_STYLE].text));
        return 1;
      case CDC_ADD_STYLE:
        if (r->styleMode) dlgDefineCharStyle(r);
        return 1;
      case CDC_DELETE_STYLE:
        if (r->styleMode) dlgDeleteCharStyle(r);
        return 1;
      case CDC_RENAME_STYLE:
        if (r->styleMode) RenameStyle(r);
        return 1;
      default:
        return 0;
    }
  }
  if (message == GXDLG_ITEMCHANGED) {
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    auto* r = n ? reinterpret_cast<CharacterRun*>(n->state) : nullptr;
    if (r && r->items && r->count > CDI_RELATIVE_PERCENT) {
      GXGENDIALOGSTR* it = r->items;
      switch (static_cast<int32_t>(wParam)) {
        case CDI_STYLE:
          StyleBoxChanged(r);
          return 0;
        case CDI_FONT:
          dlgFillCharSizes(r);
          break;
        case CDI_SIZE:
          if (!Indeterminate(it[CDI_RELATIVE]) && it[CDI_RELATIVE].value && r->baseSize > 0 &&
              !Indeterminate(it[CDI_SIZE])) {
            SetValue(&it[CDI_RELATIVE_PERCENT], it[CDI_SIZE].value * 100 / r->baseSize);
            it[CDI_RELATIVE_PERCENT].flags |= GXDLG_CHANGED;
          }
          return 0;
        case CDI_RELATIVE:
          if (it[CDI_RELATIVE].value && r->baseSize > 0 && !Indeterminate(it[CDI_SIZE]))
            SetValue(&it[CDI_RELATIVE_PERCENT], it[CDI_SIZE].value * 100 / r->baseSize);
          else if (!it[CDI_RELATIVE].value)
            SetMixed(&it[CDI_RELATIVE_PERCENT]);
          return 0;
        case CDI_RELATIVE_PERCENT:
          if (!Indeterminate(it[CDI_RELATIVE_PERCENT]) && r->baseSize > 0) {
            SetValue(&it[CDI_RELATIVE], 1);
            SetValue(&it[CDI_SIZE], r->baseSize * it[CDI_RELATIVE_PERCENT].value / 100);
            it[CDI_SIZE].flags |= GXDLG_CHANGED;
          }
          return 0;
        case CDI_KEY:
          // A letter always takes the first modifier.
          if (it[CDI_KEY].value >= 1 && it[CDI_KEY].value <= 26) {
            SetValue(&it[CDI_KEY_MOD1], 1);
            it[CDI_KEY_MOD1].flags |= GXDLG_DISABLED;
          } else {
            it[CDI_KEY_MOD1].flags &= ~GXDLG_DISABLED;
          }
          return 0;
        default:
          break;
      }
    }
  }
  return CharacterProc(dialog, message, wParam, lParam);
}

}  // namespace

int32_t dlgCharacter(HWND owner, DOCUMENTSTR* d, VIEWSTR* view, CHARFMTSTR* summary, int32_t options) {
  if (!d || !summary) return -1;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_CHARACTER, &count);
  if (!items) return -1;
  if (count < static_cast<int32_t>(DLG_CHARACTER_ITEMS)) {
    gxFreeDialogData(items, count);
    return -1;
  }
  CharacterRun run{owner, d, view, items, count, options, false, false, 0, {}, 0, {}, nullptr};
  g_face = DLGFACESTR{};
  ListStyles(&run);
  dlgCharFormatToItems(d, *summary, items, count, &run.baseSize);
  dlgFillCharSizes(&run);
  // Callers whose objects have no underline or no raised and lowered text
  // switch those items off.
  if (options & DLG_CHAR_NO_UNDERLINE)
    for (int32_t i : {CDI_UNDERLINE, CDI_DOUBLE}) items[i].flags |= GXDLG_HIDDEN;
  if (options & DLG_CHAR_NO_POSITION)
    for (int32_t i : {CDI_POSITION, CDI_OFFSET, CDI_SIZE_PERCENT}) items[i].flags |= GXDLG_HIDDEN;
  if ((options & DLG_CHAR_STYLE_MODE) && count > CDI_RELATIVE_PERCENT) dlgEnterCharStyleMode(&run);
  if (count > CDI_PAGE) {
    // The page shown last; the style page only in style mode.
    items[CDI_PAGE].value = g_page == 3 && !run.styleMode ? 1 : g_page;
    g_face.page = static_cast<int32_t>(items[CDI_PAGE].value);
  }
  dlgFillColorList(d, &items[CDI_COLOUR]);
  // Its user answers it in a window: a refused size shows the dialog again
  // for the correction.
  const bool inWindow = gxOnDisplay() && gxDialogAnsweredByDefault(DLG_CHARACTER);
  int32_t result = 0;
  for (;;) {
    const int32_t ok = gxGenDialogBox(gxGetAppRes(), DLG_CHARACTER, owner, dlgCharacterProc, items, count,
                                      reinterpret_cast<intptr_t>(&run));
    if (count > CDI_PAGE) g_page = std::clamp<int64_t>(items[CDI_PAGE].value, 1, 3);
    // Opened in style mode the dialog only defines styles (its OK is off).
    if (!ok || (options & DLG_CHAR_STYLE_MODE)) break;
    // Items switched off cannot be changed: their fields stay as they are.
    for (int32_t i = 0; i < count && i < static_cast<int32_t>(DLG_CHARACTER_ITEMS); ++i)
      if (items[i].flags & GXDLG_HIDDEN) items[i].flags = (items[i].flags | DLG_ITEM_MIXED) & ~GXDLG_CHANGED;
    if (SizeAccepted(&run)) {
      if (count > CDI_RELATIVE_PERCENT) dlgOfferCharStyleSave(&run);
      result = dlgCharItemsToFormat(d, items, summary);
      break;
    }
    // A dialog run from a script cannot stay open for a correction: a
    // refused one ends as cancelled, with the message shown.
    if (!inWindow) break;
  }
  if (result >= 0 && run.stylesChanged) {
    d->modified = 1;
    result |= 2;
  }
  // The lists hung on the items go with them.
  for (int32_t i : {CDI_STYLE, CDI_FONT, CDI_SIZE, CDI_BASED_ON})
    if (i < count) dlgitems::SetList(&items[i], nullptr, 0, 0);
  vmFree(run.styles);
  gxFreeDialogData(items, count);
  return result;
}

const DLGFACESTR* dlgCharacterFace() { return &g_face; }

int32_t dlgCharacterCommand(TEXTSTORESTR* store, VIEWSTR* view) {
  if (!view || !view->document) return 0;
  DOCUMENTSTR* d = view->document;
  FMTSUMMARYSTR summary;
  txtGetSelectionCharFormat(d, view, &summary);
  const CHARFMTSTR before = summary.chars;
  const int32_t r = dlgCharacter(view->window, d, view, &summary.chars, 0);
  if (r < 0) return 0;
  // OK on the format as it opened changes nothing: applied again, it would
  // still give the paragraph of a whole selected line its text's format,
  // and so a new paragraph format.
  CHARFMTSTR after = before;
  dlgApplyCharSummary(&summary.chars, &after);
  const bool same = after.style == before.style && after.font == before.font && after.size == before.size &&
                    after.value == before.value && after.attributes == before.attributes &&
                    after.mixed == before.mixed && after.smallCaps == before.smallCaps &&
                    after.color == before.color && after.spacing == before.spacing && after.pitch == before.pitch &&
                    after.superSize == before.superSize && after.offset == before.offset;
  if ((r & 1) && !same) txtApplyCharChangeToSelection(store, view, &summary.chars, CHRESET_NONE);
  docSealUndo();
  if (r & 2) {
    // Styles changed: the strips and menus are brought up to date when the
    // program is idle, and every text follows the styles.
    winScheduleIdleUpdate();
    txtReformatDocument(d, view);
  }
  return 1;
}

namespace {

// What the chooser's Define button reaches.
struct ChooserRun {
  HWND owner;
  DOCUMENTSTR* document;
  VIEWSTR* view;
  GXGENDIALOGSTR* items;
  int32_t done;
  bool changed;
  DLGFACESTR face;
  CHARSTYLESTR** styles;  // the style box's list (the document's pool)
};

// The chooser's style box lists the styles that are neither hidden nor
// deleted.
void ListChooserStyles(ChooserRun* r) {
  int32_t n = 0;
  if (CHARSTYLESTR** list = docListCharStyles(r->document, r->styles, &n)) r->styles = list;
  else n = 0;
  dlgitems::SetList(&r->items[0], r->styles, n, sizeof(CHARSTYLESTR*));
  r->face.listedStyles = n;
}

// Define: the Character dialog in style mode on a summary that changes
// nothing but the style named in the box (0 when none or indeterminate);
// when styles changed, the box shows the summary's style.
LRESULT ChooserProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COMMAND) return 0;
  const int32_t control = LOWORD(wParam);
  if (control == IDOK || control == IDCANCEL) return 1;
  auto* r = reinterpret_cast<ChooserRun*>(lParam);
  if (HIWORD(wParam) != 5 || control != CSC_DEFINE || !r || !r->items) return 0;
  DOCUMENTSTR* d = r->document;
  CHARFMTSTR summary;
  txtInitCharFormatMask(&summary);
  const GXGENDIALOGSTR& box = r->items[0];
  const int32_t named = Indeterminate(box) || !box.text ? -1 : dlgFindCharStyle(d, box.text);
  summary.style = static_cast<int16_t>(named >= 0 ? named : 0);
  const int32_t result = dlgCharacter(r->owner, d, r->view, &summary, DLG_CHAR_STYLE_MODE);
  if (result >= 0 && (result & 2)) {
    r->changed = true;
    dlgitems::SetDoneButton(dialog, &r->face, &r->done);
    const CHARSTYLESTR* style = StyleAt(d, summary.style);
    if (style && !(style->flags & STYLE_DELETED)) SetText(&r->items[0], style->name);
    ListChooserStyles(r);
  }
  return 1;
}

}  // namespace

int32_t dlgCharStyles(HWND owner, DOCUMENTSTR* d, VIEWSTR* view, int32_t* style) {
  if (!d || !style) return -1;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_CHAR_STYLES, &count);
  if (!items) return -1;
  if (count < 1 || !items[0].text) {
    gxFreeDialogData(items, count);
    return -1;
  }
  if (static_cast<uint32_t>(*style) == kMark16) SetMixed(&items[0]);
  else if (const CHARSTYLESTR* p = StyleAt(d, *style); p && !(p->flags & STYLE_DELETED)) SetText(&items[0], p->name);
  ChooserRun run{owner, d, view, items, 0, false, {}, nullptr};
  ListChooserStyles(&run);
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), DLG_CHAR_STYLES, owner, ChooserProc, items, count,
                                    reinterpret_cast<intptr_t>(&run));
  int32_t result = 0;
  if (ok && items[0].text && !Indeterminate(items[0])) {
    const int32_t index = dlgFindCharStyle(d, items[0].text);
    if (index >= 0) {
      *style = index;
      result = 1;
    }
  }
  if (run.changed) {
    d->modified = 1;
    result |= 2;
  }
  dlgitems::SetList(&items[0], nullptr, 0, 0);
  vmFree(run.styles);
  gxFreeDialogData(items, count);
  return result;
}

int32_t dlgEditCharFormatDialog(HWND owner, DOCUMENTSTR* document, CHARFMTSTR* format, int32_t options) {
  return dlgCharacter(owner, document, nullptr, format, options);
}
