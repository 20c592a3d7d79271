// The Shades dialog: a fill's style and two colours, with the caller's
// follow boxes when it links the colours to one of its own.
#include <algorithm>

#include "canvas/paint.h"
#include "dialogs/chardlg.h"
#include "dialogs/colortable.h"
#include "dialogs/dlgitems.h"
#include "dialogs/linedlgs.h"
#include "doc/document.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxwin.h"

namespace {

constexpr uint8_t kMixed8 = 255;
// The first colour list's no-fill entry, and the style value no button
// shows (a mixed kind).
constexpr int32_t kNoFill = -3, kStyleMixed = 17;
constexpr int32_t kFirstStyleButton = 44;
constexpr const char16_t* kStyleControls[6] = {
    u"WpShadeButton-Solid",          u"WpShadeButton-BlendAcross",       u"WpShadeButton-BlendDown",
    u"WpShadeButton-Radiant",        u"WpShadeButton-DoubleBlendAcross", u"WpShadeButton-DoubleBlendDown"};

using dlgitems::Enable;
using dlgitems::Indeterminate;
using dlgitems::ShowValue;
bool On(const GXGENDIALOGSTR& it) { return it.value != 0; }
void Check(GXGENDIALOGSTR* it, bool on) { it->value = on ? 1 : 0; }

// The working state of the dialog.
struct SHADESDLGSTR {
  intptr_t controls[6];
  int32_t flags;
  int32_t colour;  // the caller's colour the follow boxes link to
  uint8_t fallbackFirst, fallbackSecond;
  int32_t followMode;
  int32_t openedStyle;  // the style shown when the dialog opened
  SHADESTR shade;
  DOCUMENTSTR* document;
  GXGENDIALOGSTR* items;  // for the style buttons' commands, which carry the state alone
};

uint8_t Colour(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 254)); }
// A colour list's value kept within the document's colour table (a
// document without one bounds nothing but the byte).
uint8_t ListColour(const GXGENDIALOGSTR& it) {
  return static_cast<uint8_t>(std::clamp<int64_t>(it.value, 0, it.upper > 0 ? std::min<int64_t>(it.upper, 254) : 254));
}

// What OK and Cancel read back: the kind from the style, the colours from
// the lists (mixed while a list is indeterminate; the no-fill entry gives
// kind 0 with colour 0); both values become 100.
void dlgShadesReadItems(SHADESDLGSTR* s, const GXGENDIALOGSTR* items) {
  // A stored kind past the blends (245-254) shows as a style no button
  // has and comes back as it was while the style is left alone; any other
  // style beyond the six buttons is taken as the last of them.
  const int64_t choice = items[SDI_STYLE].value;
  if (choice == kStyleMixed) s->shade.kind = kMixed8;
  else if (choice <= 1) s->shade.kind = 1;
  else if (choice <= 6 || choice == s->openedStyle) s->shade.kind = static_cast<uint8_t>(choice + 238);
  else s->shade.kind = 244;
  const GXGENDIALOGSTR& first = items[SDI_FIRST];
  if (Indeterminate(first)) {
    s->shade.color1 = kMixed8;
  } else if (first.value == kNoFill) {
    s->shade.kind = 0;
    s->shade.color1 = 0;
  } else {
    s->shade.color1 = ListColour(first);
  }
  const GXGENDIALOGSTR& second = items[SDI_SECOND];
  s->shade.color2 = Indeterminate(second) ? kMixed8 : ListColour(second);
  s->shade.value1 = s->shade.value2 = 100;
}

// The follow boxes: on, a colour takes the other colour when that one
// follows too, else the caller's colour; off while the other follows, it
// returns to its fallback; both off is not allowed.
void dlgShadeFollowFirst(SHADESDLGSTR* s, GXGENDIALOGSTR* items) {
  if (On(items[SDI_FOLLOW_FIRST])) {
    s->shade.color1 = On(items[SDI_FOLLOW_SECOND]) ? s->shade.color2 : Colour(s->colour);
    ShowValue(&items[SDI_FIRST], s->shade.color1, false);
  } else if (On(items[SDI_FOLLOW_SECOND])) {
    s->shade.color1 = s->fallbackFirst;
    ShowValue(&items[SDI_FIRST], s->shade.color1, false);
  } else {
    Check(&items[SDI_FOLLOW_FIRST], true);
  }
}
void dlgShadeFollowSecond(SHADESDLGSTR* s, GXGENDIALOGSTR* items) {
  if (On(items[SDI_FOLLOW_SECOND])) {
    s->shade.color2 = On(items[SDI_FOLLOW_FIRST]) ? s->shade.color1 : Colour(s->colour);
    ShowValue(&items[SDI_SECOND], s->shade.color2, false);
  } else if (On(items[SDI_FOLLOW_FIRST])) {
    s->shade.color2 = s->fallbackSecond;
    ShowValue(&items[SDI_SECOND], s->shade.color2, false);
  } else {
    Check(&items[SDI_FOLLOW_SECOND], true);
  }
}

void FirstChosen(SHADESDLGSTR* s, GXGENDIALOGSTR* items) {
  const GXGENDIALOGSTR& it = items[SDI_FIRST];
  if (!On(items[SDI_FOLLOW_FIRST]) && it.value != kNoFill && !Indeterminate(it)) s->fallbackFirst = ListColour(it);
  if (it.value == kNoFill) {
    s->shade.kind = 0;
    if (items[SDI_STYLE].value > 1) {
      items[SDI_STYLE].value = 1;
      Enable(&items[SDI_SECOND], false);
      Enable(&items[SDI_SECOND_LABEL], false);
    }
    return;
  }
  if (Indeterminate(it)) return;
  if (s->shade.kind == 0) s->shade.kind = 1;
  s->shade.color1 = ListColour(it);
  if (s->followMode == 1 && On(items[SDI_FOLLOW_FIRST]) && On(items[SDI_FOLLOW_SECOND])) {
    s->shade.color2 = s->shade.color1;
    ShowValue(&items[SDI_SECOND], s->shade.color2, false);
  }
}

void SecondChosen(SHADESDLGSTR* s, GXGENDIALOGSTR* items) {
  const GXGENDIALOGSTR& it = items[SDI_SECOND];
  if (Indeterminate(it)) return;
  s->shade.color2 = ListColour(it);
  if (!On(items[SDI_FOLLOW_SECOND])) s->fallbackSecond = s->shade.color2;
  if (s->followMode == 1 && On(items[SDI_FOLLOW_FIRST]) && On(items[SDI_FOLLOW_SECOND])) {
    s->shade.color1 = s->shade.color2;
    ShowValue(&items[SDI_FIRST], s->shade.color1, false);
  }
}

void StyleChosen(SHADESDLGSTR* s, GXGENDIALOGSTR* items) {
  const int64_t choice = items[SDI_STYLE].value;
  if (choice < 1 || choice > 6) return;
  if (choice > 1) {
    s->shade.kind = static_cast<uint8_t>(choice + 238);
    if (items[SDI_FIRST].value == kNoFill) {
      s->shade.color1 = s->fallbackFirst;
      ShowValue(&items[SDI_FIRST], s->shade.color1, false);
    }
  } else {
    s->shade.kind = 1;
  }
  const bool blend = s->shade.kind >= 240;
  if (blend) {
    if (s->followMode == 1) {
      Enable(&items[SDI_FOLLOW_FIRST], true);
      Enable(&items[SDI_FOLLOW_SECOND], true);
    }
  } else {
    if (s->followMode == 1) {
      Check(&items[SDI_FOLLOW_FIRST], true);
      Check(&items[SDI_FOLLOW_SECOND], false);
      Enable(&items[SDI_FOLLOW_FIRST], false);
      Enable(&items[SDI_FOLLOW_SECOND], false);
      dlgShadeFollowSecond(s, items);
      dlgShadeFollowFirst(s, items);
    }
  }
  Enable(&items[SDI_SECOND], blend);
  Enable(&items[SDI_SECOND_LABEL], blend);
}

// What the last Shades dialog showed besides its items: its title.
DLGFACESTR g_face{};

LRESULT dlgShadesProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    // A pressed style button chooses its style.
    constexpr uint32_t kPressed = 5;
    auto* s = reinterpret_cast<SHADESDLGSTR*>(lParam);
    const int32_t control = LOWORD(wParam);
    if (!s || !s->items || HIWORD(wParam) != kPressed || control < kFirstStyleButton || control >= kFirstStyleButton + 6)
      return 0;
    s->items[SDI_STYLE].value = control - kFirstStyleButton + 1;
    s->items[SDI_STYLE].flags |= GXDLG_CHANGED;
    StyleChosen(s, s->items);
    return 1;
  }
  auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
  if (!n || !n->items || n->count < SDI_COUNT) return 0;
  auto* s = reinterpret_cast<SHADESDLGSTR*>(n->state);
  if (!s) return 0;
  GXGENDIALOGSTR* items = n->items;
  const int32_t i = static_cast<int32_t>(wParam);
  if (message == WM_DRAWITEM) {
    if (i != SDI_SAMPLE) return 0;
    gxFillRect(n->dc, &n->rect, gxGetStockBrush(9));
    RECT inner{n->rect.left + 4, n->rect.top + 4, n->rect.right - 4, n->rect.bottom - 4};
    SHADESTR shown = s->shade;
    if (shown.kind == kMixed8) shown = SHADESTR{0, 1, 100, 100, 7, 7};
    if (shown.kind != 0) objFillSpecRect(s->document, n->dc, &inner, &shown, 0, 0);
    else gxFillRect(n->dc, &inner, gxGetStockBrush(4));
    gxFrame(n->dc, &inner, 1, 1, gxGetStockBrush(16));
    return 1;
  }
  if (message != GXDLG_ITEMCHANGED) return 0;
  switch (i) {
    case SDI_FIRST: FirstChosen(s, items); return 1;
    case SDI_SECOND: SecondChosen(s, items); return 1;
    case SDI_STYLE: StyleChosen(s, items); return 1;
    case SDI_FOLLOW_FIRST:
      if (s->followMode == 1) dlgShadeFollowFirst(s, items);
      return 1;
    case SDI_FOLLOW_SECOND:
      if (s->followMode == 1) dlgShadeFollowSecond(s, items);
      return 1;
    default: return 0;
  }
}

}  // namespace

int32_t dlgShadesDialog(DOCUMENTSTR* document, HWND owner, uint32_t title, SHADESTR* shade, int32_t* flags,
                        int32_t colour) {
  if (!shade) return 0;
  // The caller's title (0: the template's own).
  g_face = DLGFACESTR{};
  if (title) dlgitems::SetTitle(nullptr, &g_face, title);
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_SHADES, &count);
  if (!items || count < SDI_COUNT) {
    gxFreeDialogData(items, count);
    return 0;
  }
  SHADESDLGSTR s{};
  for (int32_t c = 0; c < 6; ++c) s.controls[c] = gxThemeAddControl(kStyleControls[c]);
  s.document = document;
  s.items = items;
  s.shade = *shade;
  s.shade.value1 = s.shade.value2 = 100;
  s.followMode = flags ? 1 : 0;
  s.fallbackFirst = shade->color1 == kMixed8 ? 0 : shade->color1;
  s.fallbackSecond = shade->color2 == kMixed8 ? 7 : shade->color2;
  if (flags) {
    s.flags = *flags;
    s.colour = colour;
    if (s.flags & 1) s.shade.color1 = Colour(colour);
    if (s.flags & 2) s.shade.color2 = Colour(colour);
  }
  if (s.followMode == 0 || s.shade.kind < 240) {
    Enable(&items[SDI_FOLLOW_FIRST], false);
    Enable(&items[SDI_FOLLOW_SECOND], false);
  }
  if (s.followMode == 0) {
    Check(&items[SDI_FOLLOW_FIRST], false);
    Check(&items[SDI_FOLLOW_SECOND], false);
  }
  dlgFillColorList(document, &items[SDI_FIRST]);
  dlgFillColorList(document, &items[SDI_SECOND]);
  items[SDI_FIRST].lower = kNoFill;  // the no-fill entry
  int32_t style = 1;
  if (s.shade.kind == kMixed8) style = kStyleMixed;
  else if (s.shade.kind >= 240) style = s.shade.kind - 238;
  items[SDI_STYLE].value = style;
  s.openedStyle = style;
  if (s.shade.kind == 0) ShowValue(&items[SDI_FIRST], kNoFill, false);
  else ShowValue(&items[SDI_FIRST], s.shade.color1, s.shade.color1 == kMixed8);
  // The second colour is off for a solid fill only (a mixed style may
  // hold blends).
  Enable(&items[SDI_SECOND], style != 1);
  Enable(&items[SDI_SECOND_LABEL], style != 1);
  ShowValue(&items[SDI_SECOND], s.shade.color2, s.shade.color2 == kMixed8);
  if (s.followMode == 1) {
    Check(&items[SDI_FOLLOW_FIRST], s.flags & 1);
    Check(&items[SDI_FOLLOW_SECOND], s.flags & 2);
  }
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), DLG_SHADES, owner, dlgShadesProc, items, count,
                                    reinterpret_cast<intptr_t>(&s));
  if (ok) {
    dlgShadesReadItems(&s, items);
    *shade = s.shade;
    if (flags) *flags = (On(items[SDI_FOLLOW_FIRST]) ? 1 : 0) + (On(items[SDI_FOLLOW_SECOND]) ? 2 : 0);
  }
  gxFreeDialogData(items, count);
  return ok ? 1 : 0;
}

const DLGFACESTR* dlgShadesFace() { return &g_face; }
