// The Bullets dialog (see bulletdlg.h).
#include "dialogs/bulletdlg.h"
#include "dialogs/colortable.h"
#include "dialogs/selparas.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "canvas/bulletshape.h"
#include "dialogs/chardlg.h"
#include "dialogs/dlgitems.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/fmttables.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "gxwin/rangecheck.h"
#include "text/fmttables.h"
#include "text/charfmt.h"
#include "text/textedit.h"

namespace {

constexpr uint16_t kMark16 = 0x8000;
constexpr uint32_t kErrorTitle = 2257;
constexpr int32_t kInch = 1200;  // positions are shown in inches
constexpr int32_t kPresetPoints[5] = {3, 4, 5, 6, 7};
constexpr int32_t kMinPoints = 3, kMaxPoints = 127;
constexpr int32_t kPositionReach = 2400, kOffsetReach = 333;
constexpr int32_t kRememberedColours = 16;
constexpr char16_t kSection[] = u"WPBLT";

using dlgitems::Indeterminate;
void SetMixed(GXGENDIALOGSTR* it) {
  it->flags |= DLG_ITEM_MIXED;
  it->value = -0x8000;
}
void SetValue(GXGENDIALOGSTR* it, int64_t v) {
  it->flags &= ~DLG_ITEM_MIXED;
  it->value = v;
}
void SetWord(GXGENDIALOGSTR* it, uint16_t v) {
  if (v == kMark16) SetMixed(it);
  else SetValue(it, static_cast<int16_t>(v));
}
// A value the dialog itself stores: as if the user had set it.
void Store(GXGENDIALOGSTR* it, int64_t v) {
  it->value = v;
  it->flags = (it->flags & ~DLG_ITEM_MIXED) | GXDLG_CHANGED;
}
void SetText(GXGENDIALOGSTR* it, const char16_t* text) {
  if (!it->text || it->textSize <= 0) return;
  std::fill(it->text, it->text + it->textSize, u'\0');
  for (int32_t i = 0; text && text[i] && i < it->textSize - 1; ++i) it->text[i] = text[i];
}
void StoreText(GXGENDIALOGSTR* it, const char16_t* text) {
  SetText(it, text);
  it->flags = (it->flags & ~DLG_ITEM_MIXED) | GXDLG_CHANGED;
}
uint16_t ReadWord(const GXGENDIALOGSTR& it) {
  if (Indeterminate(it)) return kMark16;
  return static_cast<uint16_t>(static_cast<int16_t>(std::clamp<int64_t>(it.value, -0x7FFF, 0x7FFF)));
}

// Points of a dot or diamond size in design units, to the nearest point,
// and back the way the preset buttons give them (3 points: 50 units).
int32_t UnitsToPoints(int32_t units) { return gxSMulDiv(units, 72, 1200); }
int32_t PointsToUnits(int32_t points) { return (points * 1200 + 36) / 72; }

struct BulletDialog {
  DOCUMENTSTR* document;
  GXGENDIALOGSTR* items;
  int32_t count;
};

// The Remember check is offered only for a bullet every field of which is
// known and whose colour is one of the first colours.
void UpdateRemember(GXGENDIALOGSTR* it) {
  GXGENDIALOGSTR& remember = it[BDI_REMEMBER];
  bool ok = !Indeterminate(it[BDI_KIND]) && it[BDI_KIND].value > BULLET_NONE;
  for (int32_t i : {BDI_POSITION, BDI_OFFSET, BDI_COLOUR, BDI_CHARACTER, BDI_FACE, BDI_FONT_SIZE})
    ok = ok && !Indeterminate(it[i]);
  ok = ok && it[BDI_FACE].text && it[BDI_FACE].text[0];
  ok = ok && it[BDI_COLOUR].value >= 0 && it[BDI_COLOUR].value <= kRememberedColours;
  if (ok && it[BDI_KIND].value == BULLET_DOT) ok = !Indeterminate(it[BDI_DOT_SIZE]);
  if (ok && it[BDI_KIND].value == BULLET_DIAMOND) ok = !Indeterminate(it[BDI_DIAMOND_SIZE]);
  if (ok) {
    remember.flags &= ~GXDLG_DISABLED;
  } else {
    remember.flags |= GXDLG_DISABLED;
    remember.value = 0;
  }
}

// Typing a character, a face or a font size makes the bullet a character
// bullet; what is still unknown gets a start: the first installed face,
// 12 points, '+'.
void BecomeCharacter(GXGENDIALOGSTR* it) {
  if (!Indeterminate(it[BDI_KIND]) && it[BDI_KIND].value == BULLET_CHARACTER) return;
  Store(&it[BDI_KIND], BULLET_CHARACTER);
  if (Indeterminate(it[BDI_FACE])) {
    int32_t count = 0;
    const DOCFONTSTR* fonts = prnInstalledFonts(&count);
    if (fonts && count > 0) {
      char16_t face[DOCFONT_FACE_UNITS] = {};
      std::memcpy(face, fonts[0].face, sizeof face - sizeof(char16_t));
      StoreText(&it[BDI_FACE], face);
    }
  }
  if (Indeterminate(it[BDI_FONT_SIZE])) Store(&it[BDI_FONT_SIZE], 12);
  if (Indeterminate(it[BDI_CHARACTER])) Store(&it[BDI_CHARACTER], 43);
}

// The size in points of the page a kind shows, or -1 when unknown.
int32_t PagePoints(const GXGENDIALOGSTR* it, int64_t kind) {
  const GXGENDIALOGSTR& size = it[kind == BULLET_DIAMOND ? BDI_DIAMOND_SIZE : BDI_DOT_SIZE];
  return Indeterminate(size) ? -1 : static_cast<int32_t>(size.value);
}

int32_t ScreenPixels(int32_t points) { return std::max(1, points * 96 / 72); }

void DrawPreset(HDC dc, const RECT& rc, const GXGENDIALOGSTR* it, int32_t item) {
  const bool diamond = item >= BDI_DIAMOND_PRESETS;
  const int32_t points = kPresetPoints[item - (diamond ? BDI_DIAMOND_PRESETS : BDI_DOT_PRESETS)];
  gxFillRect(dc, &rc, gxGetStockBrush(8));
  const int32_t s = ScreenPixels(points);
  // The shape in the stock black pen and brush (colour 255), centred.
  objDrawBulletShape(nullptr, dc, diamond ? OBJ_BULLET_DIAMOND : OBJ_BULLET_DOT, s, s, (rc.left + rc.right - s) / 2,
                     rc.top, rc.bottom, 255, 0);
  // The button of the size the bullet has is framed twice as wide.
  const int64_t kind = Indeterminate(it[BDI_KIND]) ? 0 : it[BDI_KIND].value;
  const bool chosen = kind == (diamond ? BULLET_DIAMOND : BULLET_DOT) && PagePoints(it, kind) == points;
  const int32_t w = chosen ? 2 : 1;
  gxFrame(dc, &rc, w, w, gxGetStockBrush(16));
}

void DrawSample(HDC dc, const RECT& rc, const GXGENDIALOGSTR* it) {
  gxFillRect(dc, &rc, gxGetStockBrush(4));
  const GXGENDIALOGSTR& face = it[BDI_FACE];
  if (!Indeterminate(it[BDI_CHARACTER]) && !Indeterminate(face) && face.text && face.text[0]) {
    GXFONTSPEC spec{};
    spec.height = static_cast<uint16_t>(std::max<int32_t>(1, rc.bottom - rc.top - 6));
    spec.spacing = spec.width = 50;
    for (int32_t i = 0; i < GX_FACE_UNITS - 1 && i < face.textSize && face.text[i]; ++i) spec.face[i] = face.text[i];
    if (HFONT font = gxCreateFont(dc, &spec)) {
      HFONT old = gxSelectFont(dc, font);
      const char16_t ch = static_cast<char16_t>(it[BDI_CHARACTER].value);
      const int32_t w = std::max(0, gxGetCharWidth(dc, nullptr, ch));
      GXTEXTMETRIC tm{};
      gxGetTextMetric(dc, &tm);
      gxSetTextColor(dc, 0);
      gxExtTextOut(dc, (rc.left + rc.right - w) / 2, rc.top + 1 + tm.ascent, 0, nullptr, &ch, 1, nullptr);
      gxSelectFont(dc, old);
      gxDeleteFont(font);
    }
  }
  const bool chosen = !Indeterminate(it[BDI_KIND]) && it[BDI_KIND].value == BULLET_CHARACTER;
  gxFrame(dc, &rc, chosen ? 2 : 1, chosen ? 2 : 1, gxGetStockBrush(16));
}

LRESULT dlgBulletsProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    // A pressed button brings the dialog's state, not the items' record.
    auto* s = reinterpret_cast<BulletDialog*>(lParam);
    if (!s || !s->items || static_cast<int32_t>(wParam & 0xFFFF) != BDI_NEXT) return 0;
    GXGENDIALOGSTR* it = s->items;
    const int64_t now = Indeterminate(it[BDI_CHARACTER]) ? 0 : it[BDI_CHARACTER].value;
    Store(&it[BDI_CHARACTER], now >= 256 ? 1 : now + 1);
    BecomeCharacter(it);
    UpdateRemember(it);
    return 1;
  }
  const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
  if (!n || !n->items || n->count < static_cast<int32_t>(DLG_BULLETS_ITEMS)) return 0;
  GXGENDIALOGSTR* it = n->items;
  const int32_t item = n->item;
  switch (message) {
    case WM_DRAWITEM:
      if (!n->dc) return 0;
      if (item >= BDI_DOT_PRESETS && item < BDI_DIAMOND_PRESETS + 5) DrawPreset(n->dc, n->rect, it, item);
      else if (item == BDI_SAMPLE) DrawSample(n->dc, n->rect, it);
      return 1;
    case GXDLG_POINTER:
      // A preset button: its size, and the kind of its page.
      if (item >= BDI_DOT_PRESETS && item < BDI_DIAMOND_PRESETS + 5) {
        const bool diamond = item >= BDI_DIAMOND_PRESETS;
        const int32_t points = kPresetPoints[item - (diamond ? BDI_DIAMOND_PRESETS : BDI_DOT_PRESETS)];
        Store(&it[BDI_DOT_SIZE], points);
        Store(&it[BDI_DIAMOND_SIZE], points);
        Store(&it[BDI_KIND], diamond ? BULLET_DIAMOND : BULLET_DOT);
      } else if (item == BDI_SAMPLE) {
        BecomeCharacter(it);
      }
      UpdateRemember(it);
      return 1;
    case GXDLG_ITEMCHANGED:
      switch (item) {
        case BDI_DOT_SIZE: Store(&it[BDI_KIND], BULLET_DOT); break;
        case BDI_DIAMOND_SIZE: Store(&it[BDI_KIND], BULLET_DIAMOND); break;
        case BDI_CHARACTER:
        case BDI_FACE:
        case BDI_FONT_SIZE: BecomeCharacter(it); break;
        default: break;
      }
      UpdateRemember(it);
      return 1;
    default:
      return 0;
  }
}

void FillItems(DOCUMENTSTR* d, const BULLETSTR& b, GXGENDIALOGSTR* it) {
  // The font box lists the installed fonts.
  int32_t installedCount = 0;
  const DOCFONTSTR* installed = prnInstalledFonts(&installedCount);
  dlgitems::SetList(&it[BDI_FACE], installed, installedCount, DOCFONT_BYTES);
  if (b.kind == 0) SetMixed(&it[BDI_KIND]);
  else SetValue(&it[BDI_KIND], std::clamp<int32_t>(b.kind & 0x7F, BULLET_NONE, BULLET_CHARACTER));
  if (b.value2 == kMark16) {
    SetMixed(&it[BDI_DOT_SIZE]);
    SetMixed(&it[BDI_DIAMOND_SIZE]);
  } else {
    const int32_t points = UnitsToPoints(static_cast<int16_t>(b.value2));
    SetValue(&it[BDI_DOT_SIZE], points);
    SetValue(&it[BDI_DIAMOND_SIZE], points);
  }
  SetWord(&it[BDI_POSITION], b.value4);
  SetWord(&it[BDI_OFFSET], b.value6);
  SetWord(&it[BDI_COLOUR], b.color);
  if (b.value10 == kMark16) SetMixed(&it[BDI_CHARACTER]);
  else SetValue(&it[BDI_CHARACTER], b.value10);
  // The face and size of a character bullet come from its character format.
  const CHARFMTSTR* format = b.charFormat != kMark16 && d->charFormats.entries && b.charFormat < d->charFormats.count
                                 ? &d->charFormats.entries[b.charFormat]
                                 : nullptr;
  int32_t fontCount = 0;
  const DOCFONTSTR* fonts = txtFonts(d, &fontCount);
  if (!format || !fonts || format->font < 0 || format->font >= fontCount) {
    SetMixed(&it[BDI_FACE]);
    SetMixed(&it[BDI_FONT_SIZE]);
  } else {
    char16_t face[DOCFONT_FACE_UNITS] = {};
    std::memcpy(face, fonts[format->font].face, sizeof face - sizeof(char16_t));
    SetText(&it[BDI_FACE], face);
    SetValue(&it[BDI_FONT_SIZE], gxSMulDiv(format->size, 72, 1200));
  }
  UpdateRemember(it);
}

// The OK check: the message of the first value out of its range, or 0.
uint32_t dlgCheckBullet(const GXGENDIALOGSTR* it) {
  if (!Indeterminate(it[BDI_KIND]) && it[BDI_KIND].value == BULLET_NONE) return 0;
  if (!Indeterminate(it[BDI_KIND])) {
    const int64_t kind = it[BDI_KIND].value;
    const GXGENDIALOGSTR& size = it[kind == BULLET_CHARACTER ? BDI_FONT_SIZE
                                    : kind == BULLET_DIAMOND ? BDI_DIAMOND_SIZE
                                                             : BDI_DOT_SIZE];
    if (!Indeterminate(size) && (size.value < kMinPoints || size.value > kMaxPoints)) return MSG_BULLET_SIZE;
  }
  const GXGENDIALOGSTR& x = it[BDI_POSITION];
  if (!Indeterminate(x) && (x.value < -kPositionReach || x.value > kPositionReach)) return MSG_BULLET_POSITION;
  const GXGENDIALOGSTR& y = it[BDI_OFFSET];
  if (!Indeterminate(y) && (y.value < -kOffsetReach || y.value > kOffsetReach)) return MSG_BULLET_OFFSET;
  return 0;
}

void ShowRefusal(HWND owner, const GXGENDIALOGSTR* it, uint32_t message) {
  if (message != MSG_BULLET_POSITION) {
    gxMessageBoxHelp(owner, GXMAKEINTRESOURCE(message), GXMAKEINTRESOURCE(kErrorTitle), 0x10, 0);
    return;
  }
  // The range message names its bounds, in inches.
  const GXGENDIALOGSTR& x = it[BDI_POSITION];
  gxCheckRangeError(owner, gxGetAppRes(), x.control, message, kErrorTitle, -kPositionReach, kPositionReach, x.value,
                    kInch, 0, 1);
}

void Remember(const GXGENDIALOGSTR* it, const BULLETSTR& b) {
  DLGBULLETSTR& r = *dlgRememberedBullet();
  r = DLGBULLETSTR{};
  r.kind = b.kind;
  r.size = b.kind == BULLET_CHARACTER ? static_cast<int16_t>(it[BDI_FONT_SIZE].value) : static_cast<int16_t>(b.value2);
  r.position = static_cast<int16_t>(b.value4);
  r.offset = static_cast<int16_t>(b.value6);
  r.colour = static_cast<int16_t>(b.color);
  r.character = static_cast<int16_t>(b.value10);
  for (int32_t i = 0; i < 29 && it[BDI_FACE].text && i < it[BDI_FACE].textSize && it[BDI_FACE].text[i]; ++i)
    r.face[i] = it[BDI_FACE].text[i];
  gxWriteCfgInt(kSection, u"TYPE", r.kind);
  gxWriteCfgInt(kSection, u"SIZE", r.size);
  gxWriteCfgInt(kSection, u"XPOS", r.position);
  gxWriteCfgInt(kSection, u"YPOS", r.offset);
  gxWriteCfgInt(kSection, u"COLOR", r.colour);
  gxWriteCfgInt(kSection, u"BLTCH", r.character);
  gxWriteCfgString(kSection, u"FACE", r.face);
}

// The items back into the summary; 0 when the face or the character format
// cannot be added.
int32_t ReadItems(DOCUMENTSTR* d, const GXGENDIALOGSTR* it, BULLETSTR* b) {
  const BULLETSTR was = *b;
  b->kind = Indeterminate(it[BDI_KIND]) ? 0 : static_cast<uint16_t>(std::clamp<int64_t>(it[BDI_KIND].value, 1, 4));
  // The size shown is in points; one the user did not touch keeps its units.
  const GXGENDIALOGSTR& size = it[b->kind == BULLET_DIAMOND ? BDI_DIAMOND_SIZE : BDI_DOT_SIZE];
  if (Indeterminate(size)) b->value2 = kMark16;
  else if ((size.flags & GXDLG_CHANGED) || was.value2 == kMark16)
    b->value2 = static_cast<uint16_t>(PointsToUnits(static_cast<int32_t>(std::clamp<int64_t>(size.value, 0, 999))));
  b->value4 = ReadWord(it[BDI_POSITION]);
  b->value6 = ReadWord(it[BDI_OFFSET]);
  b->color = ReadWord(it[BDI_COLOUR]);
  b->value10 = Indeterminate(it[BDI_CHARACTER])
                   ? kMark16
                   : static_cast<uint16_t>(std::clamp<int64_t>(it[BDI_CHARACTER].value, 0, 0x7FFF));
  // The character format is made again only when the face or its size was
  // set: one left as shown stays the bullet's own (its other fields, the
  // weight among them, are not the plain ones a new format gets).
  const GXGENDIALOGSTR& face = it[BDI_FACE];
  const bool faceSet = (face.flags | it[BDI_FONT_SIZE].flags) & GXDLG_CHANGED;
  if (!Indeterminate(face) && face.text && face.text[0] && (faceSet || was.charFormat == kMark16)) {
    DOCFONTSTR entry{};
    for (int32_t i = 0; i < DOCFONT_FACE_UNITS - 1 && i < face.textSize && face.text[i]; ++i) entry.face[i] = face.text[i];
    const int32_t font = txtAddFont(d, &entry);
    if (font < 0 || font > 0x7FFF) return 0;
    CHARFMTSTR c{};
    const int64_t points = Indeterminate(it[BDI_FONT_SIZE]) ? 12 : std::clamp<int64_t>(it[BDI_FONT_SIZE].value, 1, 999);
    c.size = static_cast<int16_t>(gxSMulDiv(static_cast<int32_t>(points), 1200, 72));
    c.spacing = c.pitch = 50;
    c.font = static_cast<int16_t>(font);
    const int32_t format = txtAddCharFormat(d, &c, -1);
    if (format < 0 || format > 0x7FFF) return 0;
    b->charFormat = static_cast<uint16_t>(format);
  }
  return 1;
}

}  // namespace

int32_t dlgBullets(HWND owner, DOCUMENTSTR* d, VIEWSTR*, BULLETSTR* summary) {
  if (!d || !summary) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_BULLETS, &count);
  if (!items) return 0;
  if (count < static_cast<int32_t>(DLG_BULLETS_ITEMS)) {
    gxFreeDialogData(items, count);
    return 0;
  }
  FillItems(d, *summary, items);
  dlgFillColorList(d, &items[BDI_COLOUR]);
  BulletDialog state{d, items, count};
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), DLG_BULLETS, owner, dlgBulletsProc, items, count,
                                    reinterpret_cast<intptr_t>(&state));
  int32_t result = 0;
  if (ok) {
    // A dialog run from a script cannot stay open for a correction: a
    // refused one ends as cancelled, with its message shown.
    if (const uint32_t fault = dlgCheckBullet(items)) {
      ShowRefusal(owner, items, fault);
    } else if (ReadItems(d, items, summary)) {
      const GXGENDIALOGSTR& remember = items[BDI_REMEMBER];
      if (remember.value && !(remember.flags & GXDLG_DISABLED)) Remember(items, *summary);
      result = 1;
    }
  }
  gxFreeDialogData(items, count);
  return result;
}

int32_t dlgSummarizeBullets(DOCUMENTSTR* d, VIEWSTR* view, uint16_t field, BULLETSTR* summary) {
  if (!d || !summary) return 0;
  if (field != kMark16) {
    if (!d->bullets.entries || field >= d->bullets.count) return 0;
    *summary = d->bullets.entries[field];
    summary->kind &= 0xFF7F;
    return 1;
  }
  if (!view) return 0;
  // Every paragraph of the selection, or of every cell of a cell
  // selection, folded into one record; fields that differ are mixed.
  bool first = true;
  dlgForEachSelectedParaFormat(d, view, [&](const PARAFMTSTR& f) {
    if (!d->bullets.entries || f.bullet >= d->bullets.count) return;
    BULLETSTR one = d->bullets.entries[f.bullet];
    one.kind &= 0xFF7F;
    if (first) *summary = one;
    else docMergeBullet(&one, summary);
    first = false;
  });
  if (first) docSetBulletMixed(summary);
  return 1;
}
