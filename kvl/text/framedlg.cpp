// The text-frame properties dialog.
#include "text/framedlg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/sectionpage.h"
#include "doc/textfx.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/dlgdraw.h"
#include "gxmemman/arith.h"
#include "gxwin/dlgres.h"
#include "gxwin/dlgtips.h"
#include "gxwin/effects.h"
#include "text/framefit.h"
#include "text/framestore.h"
#include "text/charfmt.h"
#include "text/charsel.h"
#include "text/layout.h"
#include "text/parasel.h"
#include "text/textenter.h"

namespace {

constexpr int32_t kShadowStep = 8;
constexpr int32_t kShadowReach = 100;
constexpr int32_t kShownLimit = 13200;
constexpr uint32_t kProductTitle = 900;

// The border box's sides: top, bottom, left, right.
enum : int32_t { SIDE_TOP = 0, SIDE_BOTTOM = 1, SIDE_LEFT = 2, SIDE_RIGHT = 3 };

int32_t LineWidth(const BORDERLINESTR& l) {
  if (l.kind == 1) return l.width[0];
  if (l.kind == 2) return l.width[0] + l.width[1] + l.width[2];
  return 0;
}

struct DialogState {
  VIEWSTR* view;
  DOCUMENTSTR* document;
  TEXTFRAMESTR* frame;
  GXGENDIALOGSTR* items;
  CELLBORDERSTR border;
  FRAMEATTRSTR attrs;  // the text appearance edited by the buttons
  RECT area;           // the design area of the frame's page
  POINT origin;        // where the place items count from
  int32_t quarter;     // the rotation the items' place is for, in quarter turns
  int32_t anchored;    // the frame is a member of a group that anchors its members
  // The column page: the section format of the frame's text as it opened,
  // its index (0 for none of its own) and the page's state.
  SECTIONFMTSTR section;
  int32_t sectionIndex;
  RULERSECTIONPAGESTR page;
  // The text's colour (a document colour index, 255 when it differs), as
  // the text fill button left it and as the dialog opened.
  uint8_t textColour;
  uint8_t textColourAtStart;
  // The values the items were filled with: a disabled item gives back its
  // own, whatever a script put into it.
  int64_t filled[TXT_FRAME_DIALOG_ITEMS];
  bool fixed[TXT_FRAME_DIALOG_ITEMS];  // items the frame cannot take
};

DialogState* g_dialog = nullptr;
// The hints the three text appearance buttons were given (string ids).
uint32_t g_hints[3] = {0, 0, 0};
constexpr uint32_t kControlsShown = 1140;
// The page of the dialog shown last, for the run of the program.
int64_t g_pageChoice = 0;

// Items of the column page, counted from its first.
constexpr int32_t CP_COLUMNS = 0, CP_MIRRORED = 7;

int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -0x8000, 0x7FFF)); }

// The design area of the frame's page (the design cell, as far as it lies
// on the page; the page itself without one) and the origin the place items
// are counted from, as every object's properties dialog shows them.
// Everything, from 0, when the page is not laid out.
void DesignArea(VIEWSTR* view, const TEXTFRAMESTR* f, RECT* area, POINT* origin) {
  int16_t limits[4] = {};
  int32_t from[2] = {};
  if (view && view->document && viaCanvas::objGetPositionLimits(view, nullptr, limits, from, f->page, 0) &&
      limits[2] > limits[0] && limits[3] > limits[1]) {
    *area = RECT{limits[0], limits[1], limits[2], limits[3]};
    *origin = POINT{from[0], from[1]};
    return;
  }
  *area = RECT{-0x8000, -0x8000, 0x7FFF, 0x7FFF};
  *origin = POINT{0, 0};
}

// The items' values and texts, to tell a dialog shown again after a
// refusal that comes back as it was refused (nobody there to change it).
struct ItemValues {
  std::vector<int64_t> values;
  std::vector<std::u16string> texts;
  bool operator==(const ItemValues&) const = default;
};
ItemValues ValuesOf(const GXGENDIALOGSTR* items, int32_t count) {
  ItemValues v;
  for (int32_t i = 0; items && i < count; ++i) {
    v.values.push_back(items[i].value);
    v.texts.push_back(items[i].text ? std::u16string(items[i].text) : std::u16string());
  }
  return v;
}

void Set(GXGENDIALOGSTR* items, int32_t i, int64_t value, int32_t lower, int32_t upper) {
  items[i].value = value;
  items[i].lower = lower;
  items[i].upper = upper;
}

// The width and height items are held to the design area's size, its
// sides exchanged while the frame is turned an odd number of quarters.
void SetSizeLimits(const DialogState& s, int32_t quarter) {
  const int64_t areaW = int64_t{s.area.right} - s.area.left, areaH = int64_t{s.area.bottom} - s.area.top;
  const bool odd = quarter & 1;
  s.items[FDI_WIDTH].upper = static_cast<int32_t>(std::clamp<int64_t>(odd ? areaH : areaW, 1, 0x7FFF));
  s.items[FDI_HEIGHT].upper = static_cast<int32_t>(std::clamp<int64_t>(odd ? areaW : areaH, 1, 0x7FFF));
}

void Fill(const DialogState& s) {
  GXGENDIALOGSTR* it = s.items;
  const TEXTFRAMESTR* f = s.frame;
  const CELLBORDERSTR& b = f->border;
  Set(it, FDI_X, int64_t{f->x} + f->content.x - s.origin.x, -0x8000, 0x7FFF);
  Set(it, FDI_Y, int64_t{f->y} + f->content.y - s.origin.y, -0x8000, 0x7FFF);
  Set(it, FDI_WIDTH, f->content.width, 1, 0x7FFF);
  Set(it, FDI_HEIGHT, f->content.height, 1, 0x7FFF);
  Set(it, FDI_TEXT_LEFT, f->insets[0] - LineWidth(b.sides[SIDE_LEFT]), -0x8000, 0x7FFF);
  Set(it, FDI_TEXT_RIGHT, f->insets[2] - LineWidth(b.sides[SIDE_RIGHT]), -0x8000, 0x7FFF);
  Set(it, FDI_TEXT_TOP, f->insets[1] - LineWidth(b.sides[SIDE_TOP]), -0x8000, 0x7FFF);
  Set(it, FDI_TEXT_BOTTOM, f->insets[3] - LineWidth(b.sides[SIDE_BOTTOM]), -0x8000, 0x7FFF);
  Set(it, FDI_MARGIN_LEFT, f->marginLeft, 0, 0x7FFF);
  Set(it, FDI_MARGIN_RIGHT, f->marginRight, 0, 0x7FFF);
  Set(it, FDI_MARGIN_TOP, f->marginTop, 0, 0x7FFF);
  Set(it, FDI_MARGIN_BOTTOM, f->marginBottom, 0, 0x7FFF);
  Set(it, FDI_WRAP, f->flags & OF_WRAP_MASK, 0, 3);
  Set(it, FDI_REPEAT, (f->flags & OF_TYPE_8000) ? 1 : 0, 0, 1);
  Set(it, FDI_ROTATION, ((f->rotation / 9000) % 4 + 4) % 4, 0, 3);
  Set(it, FDI_VALIGN, f->store ? (f->store->flags & TS_VALIGN) >> 11 : 0, 0, 3);
  Set(it, FDI_WIDTH_FIT, f->widthMode & 7, 0, 7);
  Set(it, FDI_WIDTH_LIMIT, std::min(f->attrWords[FRAMEW_WIDTH_LIMIT], kShownLimit), 0, 0x7FFF);
  Set(it, FDI_HEIGHT_FIT, f->heightMode & 7, 0, 7);
  Set(it, FDI_HEIGHT_LIMIT, std::min(f->attrWords[FRAMEW_HEIGHT_LIMIT], kShownLimit), 0, 0x7FFF);
  Set(it, FDI_NO_CLICK, (f->heightMode & FRAMEH_NO_CLICK) ? 1 : 0, 0, 1);
  Set(it, FDI_ARROWS, (f->heightMode & FRAMEH_ARROWS) ? 1 : 0, 0, 1);
  Set(it, FDI_TAB, (f->heightMode & FRAMEH_TAB) ? 1 : 0, 0, 1);
  Set(it, FDI_NAV, f->attrWords[FRAMEW_NAV], -0x8000, 0x7FFF);
  Set(it, FDI_MIN_WIDTH, f->attrWords[FRAMEW_MIN_WIDTH], 0, 0x7FFF);
  Set(it, FDI_MIN_HEIGHT, f->attrWords[FRAMEW_MIN_HEIGHT], 0, 0x7FFF);
  Set(it, FDI_UNIT5_ENDS_LINE, f->store && !(f->store->flags & TS_GAP_UNIT) ? 1 : 0, 0, 1);
  SetSizeLimits(s, s.quarter);
}

// Items a frame cannot take from the dialog: a frame pinned to its page
// (0x1000, 0x2000) is not turned; a group member keeps its place, size,
// margins, rotation and width and height fitting (its group has them).
// (Run again after the enabling rules, which may enable them.)
void DisableFixedItems(DialogState& s) {
  GXGENDIALOGSTR* it = s.items;
  const auto fix = [&](int32_t i) {
    it[i].flags |= GXDLG_DISABLED;
    s.fixed[i] = true;
  };
  if (s.frame->flags & (OF_TYPE_1000 | OF_TYPE_2000))
    for (int32_t i : {FDI_ROTATION, FDI_ROTATION_2}) fix(i);
  if (s.frame->flags & OF_GROUP_MEMBER) {
    for (int32_t i = FDI_X; i <= FDI_MARGIN_BOTTOM; ++i) fix(i);
    for (int32_t i : {FDI_ROTATION, FDI_WIDTH_FIT, FDI_HEIGHT_FIT}) fix(i);
  }
}

// What a script put into an item the frame cannot take does not count:
// the item gives back the value it was filled with.
void KeepFixed(DialogState& s) {
  for (int32_t i = 0; i < static_cast<int32_t>(TXT_FRAME_DIALOG_ITEMS); ++i)
    if (s.fixed[i]) s.items[i].value = s.filled[i];
}

// Every item keeps to its range, as its control would: a value a script
// puts past either end takes that end.
void KeepToRanges(GXGENDIALOGSTR* it) {
  for (int32_t i = 0; i < static_cast<int32_t>(TXT_FRAME_DIALOG_ITEMS); ++i)
    if (it[i].lower < it[i].upper) it[i].value = std::clamp<int64_t>(it[i].value, it[i].lower, it[i].upper);
}

void ErrorBox(uint32_t id) {
  gxMessageBoxHelp(nullptr, GXMAKEINTRESOURCE(id), GXMAKEINTRESOURCE(kProductTitle), 0x10 /* OK, stop icon */, 0);
}

// The OK check: the frame must meet the design area and its text margins
// fit it. False, with the message shown, when not.
bool txtValidateFrameDialog(const DialogState& s) {
  const GXGENDIALOGSTR* it = s.items;
  if (!txtValidateFramePlace(it, s.area, s.origin)) {
    gxMessageBoxHelp(nullptr, GXMAKEINTRESOURCE(MSG_OFF_DESIGN), GXMAKEINTRESOURCE(kProductTitle), 0 /* OK */, 0);
    return false;
  }
  const int64_t l = it[FDI_TEXT_LEFT].value, r = it[FDI_TEXT_RIGHT].value;
  const int64_t t = it[FDI_TEXT_TOP].value, b = it[FDI_TEXT_BOTTOM].value;
  if (l < 0 || r < 0 || t < 0 || b < 0 || l + r > it[FDI_WIDTH].value || t + b > it[FDI_HEIGHT].value) {
    ErrorBox(MSG_BAD_TEXT_MARGINS);
    return false;
  }
  return true;
}

void SetBits(uint8_t* byte, uint8_t bits, bool on) {
  *byte = static_cast<uint8_t>(on ? (*byte | bits) : (*byte & ~bits));
}

// Writes the items into a frame (the dialog's border and appearance with
// them) and places it.
void txtFrameFromDialog(const DialogState& s, TEXTFRAMESTR* f, bool place) {
  const GXGENDIALOGSTR* it = s.items;
  f->border = s.border;
  f->attrs = s.attrs;
  const CELLBORDERSTR& b = f->border;
  f->marginLeft = Clamp16(it[FDI_MARGIN_LEFT].value);
  f->marginRight = Clamp16(it[FDI_MARGIN_RIGHT].value);
  f->marginTop = Clamp16(it[FDI_MARGIN_TOP].value);
  f->marginBottom = Clamp16(it[FDI_MARGIN_BOTTOM].value);
  f->insets[0] = Clamp16(it[FDI_TEXT_LEFT].value + LineWidth(b.sides[SIDE_LEFT]));
  f->insets[2] = Clamp16(it[FDI_TEXT_RIGHT].value + LineWidth(b.sides[SIDE_RIGHT]));
  f->insets[1] = Clamp16(it[FDI_TEXT_TOP].value + LineWidth(b.sides[SIDE_TOP]));
  f->insets[3] = Clamp16(it[FDI_TEXT_BOTTOM].value + LineWidth(b.sides[SIDE_BOTTOM]));
  f->flags = static_cast<uint32_t>((f->flags & ~OF_WRAP_MASK) | (it[FDI_WRAP].value & OF_WRAP_MASK));
  f->flags = it[FDI_REPEAT].value ? (f->flags | OF_TYPE_8000) : (f->flags & ~uint32_t{OF_TYPE_8000});
  const int32_t q = static_cast<int32_t>(it[FDI_ROTATION].value & 3);
  f->rotation = q * 9000;
  f->widthMode = static_cast<uint8_t>((f->widthMode & ~0x1F) | (it[FDI_WIDTH_FIT].value & 7));
  f->heightMode = static_cast<uint8_t>((f->heightMode & ~7) | (it[FDI_HEIGHT_FIT].value & 7));
  SetBits(&f->heightMode, FRAMEH_NO_CLICK, it[FDI_NO_CLICK].value != 0);
  SetBits(&f->heightMode, FRAMEH_ARROWS, it[FDI_ARROWS].value != 0);
  SetBits(&f->heightMode, FRAMEH_TAB, it[FDI_TAB].value != 0);
  f->attrWords[FRAMEW_WIDTH_LIMIT] = static_cast<int32_t>(it[FDI_WIDTH_LIMIT].value);
  f->attrWords[FRAMEW_HEIGHT_LIMIT] = static_cast<int32_t>(it[FDI_HEIGHT_LIMIT].value);
  f->attrWords[FRAMEW_NAV] = static_cast<int32_t>(it[FDI_NAV].value);
  f->attrWords[FRAMEW_MIN_WIDTH] = static_cast<int32_t>(it[FDI_MIN_WIDTH].value);
  f->attrWords[FRAMEW_MIN_HEIGHT] = static_cast<int32_t>(it[FDI_MIN_HEIGHT].value);
  if (!place) return;
  if (TEXTSTORESTR* st = f->store) {
    st->flags = (st->flags & ~(TS_VALIGN | TS_TURN)) | static_cast<int32_t>((it[FDI_VALIGN].value & 3) << 11) |
                (q << 8);
    st->flags = it[FDI_UNIT5_ENDS_LINE].value ? (st->flags & ~TS_GAP_UNIT) : (st->flags | TS_GAP_UNIT);
  }
  // The content rectangle at the dialog's place; the outer rectangle is it
  // with the margins, turned sides exchanged.
  const int32_t x = static_cast<int32_t>(it[FDI_X].value + s.origin.x);
  const int32_t y = static_cast<int32_t>(it[FDI_Y].value + s.origin.y);
  const int32_t w = static_cast<int32_t>(it[FDI_WIDTH].value), h = static_cast<int32_t>(it[FDI_HEIGHT].value);
  const bool odd = q & 1;
  f->content = OBJROTRECT{f->marginLeft, f->marginTop, w, h};
  f->x = x - f->marginLeft;
  f->y = y - f->marginTop;
  f->width = (odd ? h : w) + f->marginLeft + f->marginRight;
  f->height = (odd ? w : h) + f->marginTop + f->marginBottom;
}

// Make default: the document's default text-frame attributes take the
// dialog's values (not its place).
void txtMakeDefaultTextFrame(DialogState& s) {
  if (gxMessageBoxHelp(nullptr, GXMAKEINTRESOURCE(MSG_MAKE_DEFAULT), GXMAKEINTRESOURCE(kProductTitle),
                       0x24 /* Yes, No, question */, 0) != 6)
    return;
  KeepToRanges(s.items);
  TEXTFRAMESTR scratch = *s.frame;
  scratch.store = nullptr;
  txtFrameFromDialog(s, &scratch, false);
  DOCUMENTSTR* d = s.document;
  const GXGENDIALOGSTR* it = s.items;
  auto pack = [](int64_t lo, int64_t hi) {
    return static_cast<int32_t>(static_cast<uint16_t>(Clamp16(lo)) |
                                (static_cast<uint32_t>(static_cast<uint16_t>(Clamp16(hi))) << 16));
  };
  d->frameMargins[0] = pack(scratch.marginLeft, scratch.marginTop);
  d->frameMargins[1] = pack(scratch.marginRight, scratch.marginBottom);
  d->frameInsets[0] = pack(it[FDI_TEXT_LEFT].value, it[FDI_TEXT_TOP].value);
  d->frameInsets[1] = pack(it[FDI_TEXT_RIGHT].value, it[FDI_TEXT_BOTTOM].value);
  for (int i = 0; i < 4; ++i)
    if (d->frameSideLines[i]) *d->frameSideLines[i] = scratch.border.sides[i];
  if (d->frameShade) *d->frameShade = scratch.border.shade;
  if (d->frameAttributes) *d->frameAttributes = scratch.attrs;
  d->frameWords[0] = static_cast<uint16_t>(scratch.widthMode | (scratch.heightMode << 8));
  d->frameWords[1] = static_cast<uint16_t>(scratch.attrWords[FRAMEW_NAV]);
  d->frameWords[2] = static_cast<uint16_t>(scratch.attrWords[FRAMEW_WIDTH_LIMIT]);
  d->frameWords[3] = static_cast<uint16_t>(scratch.attrWords[FRAMEW_MIN_WIDTH]);
  d->frameWords[4] = static_cast<uint16_t>(scratch.attrWords[FRAMEW_HEIGHT_LIMIT]);
  d->frameWords[5] = static_cast<uint16_t>(scratch.attrWords[FRAMEW_MIN_HEIGHT]);
  d->frameWords[6] = static_cast<uint16_t>(scratch.rotation);
  d->modified = 1;
}

// The rotation item changed: the frame turns about its centre. Items 0
// and 1 are the top-left corner of the frame as it shows (its sides
// exchanged for an odd number of quarter turns), so the corner moves by
// half the change of the shown width and height.
void TurnAboutCentre(DialogState& s) {
  GXGENDIALOGSTR* it = s.items;
  const int32_t quarter = static_cast<int32_t>(std::clamp<int64_t>(it[FDI_ROTATION].value, 0, 3));
  if (quarter == s.quarter) return;
  const int64_t w = it[FDI_WIDTH].value, h = it[FDI_HEIGHT].value;
  const bool oldOdd = s.quarter & 1, newOdd = quarter & 1;
  const int64_t oldW = oldOdd ? h : w, oldH = oldOdd ? w : h;
  const int64_t newW = newOdd ? h : w, newH = newOdd ? w : h;
  it[FDI_X].value = std::clamp<int64_t>(it[FDI_X].value + oldW / 2 - newW / 2, -0x8000, 0x7FFF);
  it[FDI_Y].value = std::clamp<int64_t>(it[FDI_Y].value + oldH / 2 - newH / 2, -0x8000, 0x7FFF);
  it[FDI_X].flags |= GXDLG_CHANGED;
  it[FDI_Y].flags |= GXDLG_CHANGED;
  s.quarter = quarter;
  SetSizeLimits(s, quarter);
}

// Moves the shadow by one step while it stays within reach.
void NudgeShadow(DialogState& s, int32_t command) {
  uint16_t* dx = &s.attrs.values[2];
  uint16_t* dy = &s.attrs.values[3];
  auto step = [](uint16_t* v, int32_t by) {
    const int32_t now = static_cast<int16_t>(*v);
    if ((by < 0 && now > -kShadowReach) || (by > 0 && now < kShadowReach)) *v = static_cast<uint16_t>(now + by);
  };
  switch (command) {
    case FDC_SHADOW_LEFT: step(dx, -kShadowStep); break;
    case FDC_SHADOW_UP: step(dy, -kShadowStep); break;
    case FDC_SHADOW_DOWN: step(dy, kShadowStep); break;
    case FDC_SHADOW_RIGHT: step(dx, kShadowStep); break;
    default: break;
  }
}

// Whether the frame is a member of a group (at any depth) that keeps
// anchoring rules for its members.
int32_t txtInAnchoredGroup(const OBJECTSTR* o) {
  for (int32_t depth = 0; o && (o->flags & OF_GROUP_MEMBER) && depth < OBJ_MAX_NESTING; ++depth) {
    const OBJECTSTR* g = o->previous;
    if (g && g->type == OBJ_GROUP && static_cast<const GROUPSTR*>(g)->anchors) return 1;
    o = g;
  }
  return 0;
}

// The section format the frame's text starts with: its first paragraph's
// own, else the document's first entry (made when the document has none).
bool OpenSection(DialogState& s) {
  DOCUMENTSTR* d = s.document;
  if (!rulerInitSectionFormats(d)) return false;
  const PARAGRAPHSTR* first = s.frame->store->first;
  int32_t index = 0;
  if (first && (first->flags & PF_SECTION) && first->sectionFormat < d->sectionFormats.count &&
      !(d->sectionFormats.entries[first->sectionFormat].flags & SECT_FREE))
    index = first->sectionFormat;
  s.sectionIndex = index;
  s.section = d->sectionFormats.entries[index];
  return true;
}

// The column page after OK: one column leaves the text without a section
// of its own; more put a new section format at its start (the old one
// released). Mirrored alignment newly on aligns every paragraph by column.
// 0 when the format cannot be stored (the columns stay as they were).
int32_t txtFrameColumnsApply(DialogState& s) {
  DOCUMENTSTR* d = s.document;
  TEXTSTORESTR* store = s.frame->store;
  if (!store || !store->first) return 0;
  SECTIONFMTSTR format = s.section;
  rulerSectionPageRead(d, &format, s.items + FDI_COLUMN_PAGE, &s.page);
  int32_t index = 0;
  if (format.columns == 1) {
    store->first->flags &= static_cast<uint16_t>(~PF_SECTION);
  } else {
    if (format.flags & SECT_BALANCED) format.height = s.section.height;
    index = rulerAddSectionFmt(d, &format);
    if (index < 0 || index > 0xFFFF) return 0;
    store->first->flags |= PF_SECTION;
  }
  if (s.sectionIndex != 0 && s.sectionIndex != index) rulerReleaseSectionFmt(d, s.sectionIndex);
  if (!(s.section.flags & SECT_MIRRORED) && (format.flags & SECT_MIRRORED)) {
    PARAFMTSTR change;
    txtInitParaFormatMask(&change);
    change.flags = 4;
    change.mixed = static_cast<uint8_t>(change.mixed & ~PFM_ALIGN);
    PARAGRAPHSTR* last = store->first;
    while (last->next && last->next->next) last = last->next;
    TEXTPOSSTR from{}, to{};
    from.paragraph = store->first;
    from.sequence = store->first->sequence;
    to.paragraph = last;
    to.sequence = last->sequence;
    to.offset = last->length;
    txtApplyParaChangeToRange(d, &from, &to, &change);
  }
  for (PARAGRAPHSTR* p = store->first; p; p = p->next) {
    p->sectionFormat = static_cast<uint16_t>(index);
    p->flags |= 0x8800;
  }
  d->modified = 1;
  return 1;
}

// The sample of the text appearance: the item's text in the dialog's
// appearance and the text's colour (light grey when it differs), centred
// on a white ground in design units.
void txtDrawFrameDialogSample(const DialogState& s, HDC dc, const RECT& rc) {
  const GXGENDIALOGSTR& item = s.items[FDI_SAMPLE];
  const int32_t saved = gxSaveDC(dc);
  gxFillRect(dc, &rc, gxGetStockBrush(4));
  HPEN oldPen = gxSelectPen(dc, gxGetStockPen(21));
  HBRUSH oldBrush = gxSelectBrush(dc, nullptr);
  gxRectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
  gxSelectPen(dc, oldPen);
  gxSelectBrush(dc, oldBrush);
  int32_t length = 0;
  while (item.text && length < 80 && length < item.textSize && item.text[length]) ++length;
  if (length > 0) {
    const int32_t ppi = std::max(1, gxGetDeviceCaps(dc, GX_LOGPIXELSY));
    gxSetMapMode(dc, GX_MM_ANISOTROPIC);
    gxSetWindowExt(dc, 1200, 1200, nullptr);
    gxSetViewportExt(dc, ppi, ppi, nullptr);
    POINT box[2] = {{rc.left + 3, rc.top + 3}, {rc.right - 3, rc.bottom - 3}};
    gxDPtoLP(dc, box, 2);
    const RECT inner{box[0].x, box[0].y, box[1].x, box[1].y};
    GXFONTSPEC spec{};
    spec.height = 600;
    spec.style = 0x4000;
    spec.spacing = spec.width = 50;
    const char16_t face[] = u"Arial";
    std::copy(face, face + 5, spec.face);
    if (HFONT font = gxCreateFont(dc, &spec)) {
      HFONT oldFont = gxSelectFont(dc, font);
      TEXTFXSTR fx{};
      viaCanvas::objTextFxFromRecord(&s.attrs, &fx);
      viaCanvas::objSelectTextEffectDoc(dc, s.document, &fx, &inner);
      SIZE extent{};
      gxGetTextExtent(dc, item.text, length, &extent);
      gxSetTextColor(dc, s.textColour == 255 ? 0xC0C0C0 : objGetColorValue(s.document, s.textColour, 0));
      const int32_t x = (inner.left + inner.right - extent.cx) / 2;
      const int32_t baseline = (inner.top + inner.bottom) / 2 - extent.cy / 2 + extent.cy * 2 / 3;
      GXTEXTMETRIC tm{};
      gxGetTextMetric(dc, &tm);
      gxExtTextOut(dc, x, baseline - tm.ascent, 0, nullptr, item.text, length, nullptr);
      gxSetTextEffect(dc, nullptr);
      gxSelectFont(dc, oldFont);
      gxDeleteFont(font);
    }
  }
  gxRestoreDC(dc, saved);
}

// The colour a follow box links to: the text's colour, the last colour of
// the lists while the text's colour differs between its characters.
uint8_t LinkedColour(uint8_t textColour) { return textColour == 255 ? 254 : textColour; }

// The text fill: the Shades dialog on a copy of it, its colours linked to
// the text's colour by mode A (bit 0 the first, bit 1 the second). A
// linked colour is the text's colour, not the fill's: the fill keeps the
// colour it had there, and what the user chose there becomes the text's
// colour.
void EditTextFill(DialogState& s, HWND owner) {
  FRAMEATTRSTR& a = s.attrs;
  const SHADESTR old = a.shade1;
  SHADESTR copy = old;
  int32_t mode = a.flags & TFX_MODE_A;
  if (!dlgShades(s.document, owner, 0, &copy, &mode, LinkedColour(s.textColour))) return;
  mode &= TFX_MODE_A;
  a.flags = static_cast<uint16_t>((a.flags & ~(TFX_MODE_A | TFX_MARK_A)) | mode);
  const uint8_t given = LinkedColour(s.textColour);
  if (mode & 2) {
    if (copy.color2 != given) s.textColour = copy.color2;
    copy.color2 = old.color2;
  }
  if (mode & 1) {
    if (copy.color1 != given) s.textColour = copy.color1;
    copy.color1 = old.color1;
  }
  a.shade1 = copy;
}

// The drop shadow's fill, its colours linked to the text's by mode B.
void EditShadow(DialogState& s, HWND owner) {
  FRAMEATTRSTR& a = s.attrs;
  int32_t mode = static_cast<int32_t>((a.flags & TFX_MODE_B) >> 2);
  if (!dlgShades(s.document, owner, 2279, &a.shade2, &mode, LinkedColour(s.textColour))) return;
  a.flags = static_cast<uint16_t>((a.flags & ~(TFX_MODE_B | TFX_MARK_B)) | ((mode & 3) << 2));
}

// The text outline: the line dialog on its width and colour, with mode C
// (the outline takes the text's colour) as the none choice, which shows
// the text's colour. A colour chosen while the outline follows the text is
// not the outline's own.
void EditOutline(DialogState& s, HWND owner) {
  FRAMEATTRSTR& a = s.attrs;
  int16_t width = static_cast<int16_t>(a.values[1]);
  uint8_t colour = static_cast<uint8_t>(a.values[0]);
  int32_t mode = static_cast<int32_t>((a.flags & TFX_MODE_C) >> 4);
  if (!viaCanvas::objLineDialog(owner, s.document, 2582, &width, &colour, &mode, LinkedColour(s.textColour))) return;
  if (!(mode & 1)) a.values[0] = colour;
  a.values[1] = static_cast<uint16_t>(width);
  a.flags = static_cast<uint16_t>((a.flags & ~(TFX_MODE_C | TFX_MARK_C)) | ((mode & 3) << 4));
}

// The paragraph format new frames' text starts with: the document's
// default, its first format when that one is not in the table.
int32_t NewFrameParaFormat(const DOCUMENTSTR* d) {
  if (!d->paraFormats.entries || d->paraFormats.count <= 0) return -1;
  return d->frameWords[7] < d->paraFormats.count ? d->frameWords[7] : 0;
}

// The Character dialog on the default character format of new frames'
// text; what it confirms becomes that format, at once.
void EditNewFrameChars(DialogState& s, HWND owner) {
  DOCUMENTSTR* d = s.document;
  const int32_t n = NewFrameParaFormat(d);
  if (n < 0) return;
  PARAFMTSTR pf = d->paraFormats.entries[n];
  if (!d->charFormats.entries || pf.charFormat >= d->charFormats.count) return;
  CHARFMTSTR f = d->charFormats.entries[pf.charFormat];
  f.mixed = 0;
  f.freeMark = 0;
  // Option 2: no style definitions from here.
  const int32_t r = dlgEditCharFormat(owner, d, &f, 2);
  if (r <= 0 || !(r & 1)) return;
  f.freeMark = 0;
  const int32_t chars = txtAddCharFormat(d, &f, pf.charFormat);
  if (chars < 0 || chars > 0xFFFF) return;
  pf.charFormat = static_cast<uint16_t>(chars);
  const int32_t index = docInternParaFormat(d, &pf, n);
  if (index < 0 || index > 0xFFFF) return;
  d->frameWords[7] = static_cast<uint16_t>(index);
  d->modified = 1;
}

// The Paragraph dialog's first page on the default paragraph format of new
// frames' text; what it confirms becomes that format, at once.
void EditNewFrameParagraph(DialogState& s, HWND owner) {
  DOCUMENTSTR* d = s.document;
  const int32_t n = NewFrameParaFormat(d);
  if (n < 0) return;
  const int32_t index = dlgEditParaFormat(owner, d, n);
  if (index < 0 || index > 0xFFFF) return;
  d->frameWords[7] = static_cast<uint16_t>(index);
  d->modified = 1;
}

void Enable(GXGENDIALOGSTR& item, bool on) {
  item.flags = on ? (item.flags & ~GXDLG_DISABLED) : (item.flags | GXDLG_DISABLED);
}
void Clear(GXGENDIALOGSTR& item) {
  if (item.value) item.flags |= GXDLG_CHANGED;
  item.value = 0;
}

}  // namespace

void txtFrameDialogEnableItems(GXGENDIALOGSTR* it, int32_t anchored) {
  if (!it) return;
  GXGENDIALOGSTR* page = it + FDI_COLUMN_PAGE;
  Enable(page[CP_COLUMNS], page[CP_MIRRORED].value == 0);
  const bool single = page[CP_COLUMNS].value <= 1;
  if (it[FDI_REPEAT].value == 0 && single) {
    for (int32_t i : {FDI_WIDTH_FIT, FDI_HEIGHT_FIT, FDI_FURTHER_FIT, FDI_FURTHER_FIT_2}) Enable(it[i], true);
  } else {
    Enable(it[FDI_WIDTH_FIT], false);
    Clear(it[FDI_WIDTH_FIT]);
    Enable(it[FDI_HEIGHT_FIT], single);
    Enable(it[FDI_FURTHER_FIT], false);
    Clear(it[FDI_FURTHER_FIT]);
    Enable(it[FDI_FURTHER_FIT_2], false);
  }
  const bool repeatAllowed = !anchored && it[FDI_WIDTH_FIT].value == 0 && it[FDI_FURTHER_FIT].value == 0 &&
                             (it[FDI_VALIGN].value == 0 || it[FDI_VALIGN].value == 1) &&
                             (single || it[FDI_HEIGHT_FIT].value == 0);
  Enable(it[FDI_REPEAT], repeatAllowed);
  if (!repeatAllowed) Clear(it[FDI_REPEAT]);
  if (it[FDI_WIDTH_FIT].value || it[FDI_FURTHER_FIT].value || it[FDI_HEIGHT_FIT].value) Enable(page[CP_COLUMNS], false);
}

LRESULT txtFrameDialogProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (!g_dialog) return 0;
  DialogState& s = *g_dialog;
  if (message == kControlsShown) {
    // The text appearance buttons' hints (message 1250 to each button
    // that has a window).
    constexpr uint32_t kHints[3] = {MSG_HINT_TEXT_FILL, MSG_HINT_TEXT_OUTLINE, MSG_HINT_SHADOW_COLOUR};
    for (int32_t i = 0; i < 3; ++i) {
      g_hints[i] = kHints[i];
      // Kept with the dialog's items, so that the mouse resting on a
      // button shows it.
      gxSetGenDlgItemTip(s.items, static_cast<int32_t>(TXT_FRAME_DIALOG_ITEMS), FDC_TEXT_FILL + i, kHints[i]);
    }
    return 1;
  }
  if (message == WM_DRAWITEM) {
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    if (n && n->dc && static_cast<int32_t>(wParam) == FDI_SAMPLE) txtDrawFrameDialogSample(s, n->dc, n->rect);
    return 1;
  }
  if (message == GXDLG_ITEMCHANGED) {
    // The column page's own rules, then the dialog's enabling rules.
    const int32_t item = static_cast<int32_t>(wParam);
    constexpr uint32_t kCountChanged = 9;
    const LPARAM state = reinterpret_cast<LPARAM>(&s.page);
    if (item == FDI_COLUMN_PAGE + CP_COLUMNS) rulerSectionPageProc(nullptr, WM_COMMAND, 10 | (kCountChanged << 16), state);
    else if (item == FDI_COLUMN_PAGE + CP_MIRRORED) rulerSectionPageProc(nullptr, WM_COMMAND, 18, state);
    txtFrameDialogEnableItems(s.items, s.anchored);
    DisableFixedItems(s);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int32_t command = static_cast<int32_t>(wParam & 0xFFFF);
  HWND owner = s.view ? s.view->window : nullptr;
  if (command == FDC_MAKE_DEFAULT) txtMakeDefaultTextFrame(s);
  else if (command == FDC_ROTATION) TurnAboutCentre(s);
  else if (command == FDC_BORDERS) dlgCellBorders(owner, s.document, &s.border);
  else if (command == FDC_SHADES) dlgShades(s.document, owner, 0, &s.border.shade, 0, 0);
  else if (command == FDC_TEXT_FILL) EditTextFill(s, owner);
  else if (command == FDC_SHADOW_COLOUR) EditShadow(s, owner);
  else if (command == FDC_TEXT_OUTLINE) EditOutline(s, owner);
  else if (command == FDC_NEW_TEXT_CHARS) EditNewFrameChars(s, owner);
  else if (command == FDC_NEW_TEXT_PARAGRAPH) EditNewFrameParagraph(s, owner);
  else if (command == FDC_COLUMN_LINES)
    rulerSectionPageProc(owner, WM_COMMAND, SECTPAGE_LINES_COMMAND, reinterpret_cast<LPARAM>(&s.page));
  else NudgeShadow(s, command);
  return 1;
}

int32_t txtFrameProperties(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* object, int32_t fromCommand) {
  if (!d || !object || object->type != OBJ_TEXTFRAME) return 0;
  auto* f = static_cast<TEXTFRAMESTR*>(object);
  if (!f->store) return 0;
  if (!fromCommand && view && (view->toolMode < 1 || view->toolMode > 4)) {
    // Not the properties command: the caret goes into the frame's text.
    view->toolMode = 1;
    txtFrameEnterText(view, f, 0);
    return 1;
  }
  if (g_dialog) return 0;  // the dialog is modal: one at a time
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), TXT_FRAME_DIALOG, &count);
  if (!items) return 0;
  if (count < static_cast<int32_t>(TXT_FRAME_DIALOG_ITEMS)) {
    gxFreeDialogData(items, count);
    return 0;
  }
  txtScaleFrameDialogSteps(d, items, count);
  DialogState s{view, d, f, items, f->border, f->attrs, RECT{}, POINT{}, ((f->rotation / 9000) % 4 + 4) % 4,
                txtInAnchoredGroup(f), SECTIONFMTSTR{}, 0, RULERSECTIONPAGESTR{}, 255, 255, {}, {}};
  DesignArea(view, f, &s.area, &s.origin);
  // The text's colour: the colour of all its characters, or mixed.
  CHARFMTSTR summary{};
  if (!txtCollectStoreCharFormats(f->store, &summary, 1, 0)) {
    gxFreeDialogData(items, count);
    return 0;
  }
  s.textColour = s.textColourAtStart = summary.color;
  // The column page shows the columns the frame's text starts with.
  if (!OpenSection(s) || !rulerSectionPageInit(d, &s.section, items + FDI_COLUMN_PAGE, &s.page, 0)) {
    gxFreeDialogData(items, count);
    return 0;
  }
  // The page's procedure: its items, and the dialog's for the enabling
  // rules; as it opens, the named heights head its list.
  s.page.items = items + FDI_COLUMN_PAGE;
  s.page.ownerItems = items;
  s.page.anchored = s.anchored;
  rulerSectionPageProc(nullptr, SECTPAGE_OPENED, 0, reinterpret_cast<LPARAM>(&s.page));
  Fill(s);
  items[FDI_PAGE_CHOICE].value = g_pageChoice;
  txtFrameDialogEnableItems(items, s.anchored);
  DisableFixedItems(s);
  for (int32_t i = 0; i < static_cast<int32_t>(TXT_FRAME_DIALOG_ITEMS); ++i) s.filled[i] = items[i].value;
  g_dialog = &s;
  std::fill(std::begin(g_hints), std::end(g_hints), 0u);
  // Without a dialog window nobody else tells the procedure its controls
  // are shown.
  txtFrameDialogProc(nullptr, kControlsShown, 0, 0);
  // What the dialog opened with: an OK that gives it all back changes
  // nothing (the page shown last is no value of the frame).
  items[FDI_PAGE_CHOICE].value = 0;
  const ItemValues opened = ValuesOf(items, count);
  items[FDI_PAGE_CHOICE].value = g_pageChoice;
  unsigned char openedLooks[sizeof s.border + sizeof s.attrs];
  std::memcpy(openedLooks, &s.border, sizeof s.border);
  std::memcpy(openedLooks + sizeof s.border, &s.attrs, sizeof s.attrs);
  // A refused OK shows the dialog again, its values as they were; coming
  // back with the very values it was refused with it counts as cancelled.
  int32_t ok = 0;
  ItemValues refused;
  bool wasRefused = false;
  for (;;) {
    ok = gxGenDialogBox(gxGetAppRes(), TXT_FRAME_DIALOG, view ? view->window : nullptr, txtFrameDialogProc, items,
                        count, reinterpret_cast<intptr_t>(&s));
    if (!ok) break;
    KeepFixed(s);
    KeepToRanges(items);
    const ItemValues now = ValuesOf(items, count);
    if (wasRefused && now == refused) {
      ok = 0;
      break;
    }
    if (txtValidateFrameDialog(s)) break;
    refused = now;
    wasRefused = true;
    ok = 0;
    if (gxDialogAnsweredByDefault(TXT_FRAME_DIALOG)) break;
  }
  g_dialog = nullptr;
  g_pageChoice = items[FDI_PAGE_CHOICE].value;
  int32_t changed = 0;
  if (ok) {
    items[FDI_PAGE_CHOICE].value = 0;
    const bool sameItems = ValuesOf(items, count) == opened;
    items[FDI_PAGE_CHOICE].value = g_pageChoice;
    const bool sameLooks = std::memcmp(openedLooks, &s.border, sizeof s.border) == 0 &&
                           std::memcmp(openedLooks + sizeof s.border, &s.attrs, sizeof s.attrs) == 0;
    if (sameItems && sameLooks && s.textColour == s.textColourAtStart) ok = 0;
  }
  if (ok) rulerSectionPageProc(nullptr, WM_COMMAND, 1, reinterpret_cast<LPARAM>(&s.page));
  if (ok) {
    // The text that flowed around the frame's old place flows back, and
    // around its new place once it is there.
    viaCanvas::objReflowAround(d, f);
    txtFrameFromDialog(s, f, true);
    viaCanvas::objReflowAround(d, f);
    f->widthMode &= static_cast<uint8_t>(~0x18);
    txtFrameColumnsApply(s);
    if (s.textColour != s.textColourAtStart && s.textColour != 255) {
      // The text fill's linked colour was changed: all of the text takes it.
      CHARFMTSTR change;
      txtInitCharFormatMask(&change);
      change.color = s.textColour;
      txtApplyCharChangeToStore(view, f->store, &change, 0, 0);
    }
    txtPlaceFrameText(f, 1);
    txtFormatStore(f->store, view);
    d->modified = 1;
    changed = 1;
  }
  rulerSectionPageFree(&s.page);
  gxFreeDialogData(items, count);
  return changed;
}

uint32_t txtFrameDialogHint(int32_t item) {
  return item >= FDC_TEXT_FILL && item <= FDC_SHADOW_COLOUR ? g_hints[item - FDC_TEXT_FILL] : 0;
}

void txtScaleFrameDialogSteps(const DOCUMENTSTR* d, GXGENDIALOGSTR* items, int32_t count) {
  if (!d || !items || d->unitRatioDen == d->unitRatioNum || d->unitRatioDen <= 0 || d->unitRatioNum <= 0) return;
  constexpr int32_t kStepped[] = {FDI_X, FDI_Y, FDI_WIDTH, FDI_HEIGHT, FDI_TEXT_LEFT, FDI_TEXT_RIGHT, FDI_TEXT_TOP,
                                  FDI_TEXT_BOTTOM, FDI_MARGIN_LEFT, FDI_MARGIN_RIGHT, FDI_MARGIN_TOP,
                                  FDI_MARGIN_BOTTOM, FDI_WIDTH_LIMIT, FDI_HEIGHT_LIMIT, FDI_MIN_WIDTH, FDI_MIN_HEIGHT};
  for (int32_t i : kStepped) {
    if (i >= count) continue;
    const uint32_t scaled = gxUMulDiv(static_cast<uint32_t>(items[i].unitFormat), static_cast<uint32_t>(d->unitRatioNum),
                                      static_cast<uint32_t>(d->unitRatioDen));
    items[i].unitFormat = static_cast<int32_t>(std::min<uint32_t>(scaled, 0x7FFFFFFF));
  }
}

int32_t txtValidateFramePlace(const GXGENDIALOGSTR* items, const RECT& area, POINT origin) {
  if (!items) return 0;
  // Items 0 and 1 are the top-left corner of the frame as it shows; the
  // content rectangle turned about its own top-left corner lands there
  // when that corner lies where the turn brings it.
  const int64_t x = items[FDI_X].value + origin.x, y = items[FDI_Y].value + origin.y;
  const int64_t w = items[FDI_WIDTH].value, h = items[FDI_HEIGHT].value;
  const int32_t quarter = static_cast<int32_t>(items[FDI_ROTATION].value & 3);
  const int64_t cx = quarter == 1 ? x + h : quarter == 2 ? x + w : x;
  const int64_t cy = quarter == 2 ? y + h : quarter == 3 ? y + w : y;
  const auto c32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
  const RECT content{c32(cx), c32(cy), c32(cx + w), c32(cy + h)};
  return gxRectRectIntersect(&area, 0, &content, static_cast<uint32_t>(quarter) * 9000);
}
