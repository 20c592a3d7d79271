// The text effect properties dialog: the items filled from the effect and
// its description copy, the buttons and notifications of the procedure
// (colour and line dialogs, size, face, mode, shadow nudges, proportions,
// the galleries), the live sample, the OK check and what OK writes back.
#include "canvas/effectdlg.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "canvas/circtext.h"
#include "canvas/effect.h"
#include "canvas/objects.h"
#include "canvas/objhit.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/objtypes.h"
#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/effectservices.h"
#include "doc/fmttables.h"
#include "doc/objcharfmt.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlgres.h"
#include "gxwin/dlgtips.h"
#include "gxwin/fontstyles.h"
#include "gxwin/gdi.h"
#include "text/charfmt.h"
#include "text/fmtstrip.h"
#include "text/textedit.h"

namespace {

// Resource id passed as the caption of the message box that Validate shows.
constexpr uint32_t kProductTitle = 900;
// Flag bit tested on the size item before its value is read. While it is set, SetSize and the
// write-back after OK both leave the size they would have changed as it was.
constexpr uint32_t kNoValue = 0x2000000u;
constexpr int32_t kShadowStep = 5;
// Caps on the insets in the sample drawing, left and right against the first, top and bottom
// against the second. The insets kept in the state and written to the effect are not cut by them.
constexpr int32_t kInsetLimitX = 400, kInsetLimitY = 300;
// The size item's list points straight at these numbers, so the element type has to stay two bytes
// wide to agree with the entrySize of 2 set in objTextEffectProperties, and the entryCount of 15
// there has to follow the array's length.
constexpr int16_t kSizePresets[15] = {6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 24, 36, 48, 72};

// State of the running dialog, through which the procedure reaches it. It is set just around
// gxGenDialogBox; while it is not null objTextEffectProperties refuses to open a second dialog,
// and while it is null the procedure answers 0 to everything.
EFFECTDLGSTR* g_effect = nullptr;

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would turn it negative.
int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }
void Enable(GXGENDIALOGSTR& it, bool on) { it.flags = on ? (it.flags & ~GXDLG_DISABLED) : (it.flags | GXDLG_DISABLED); }

// Every item keeps to its range, as its control would.
void KeepToRanges(GXGENDIALOGSTR* it, int32_t count) {
  // Owner-drawn items are skipped because their lower and upper can hold the width and height of
  // their area, as the pointer branch of the procedure reads them for the galleries. An item whose
  // lower is not below its upper counts as having no range and keeps its value.
  for (int32_t i = 0; i < count; ++i)
    if (it[i].kind != GXDLG_OWNERDRAWN && it[i].lower < it[i].upper)
      it[i].value = std::clamp<int64_t>(it[i].value, it[i].lower, it[i].upper);
}

// Sizes are stored in 1/1200 inch and shown in points of 1/72 inch, with the fraction dropped: 200
// gives 72 * 200 / 1200 = 12. A stored size of 0 is shown as 12 as well.
int32_t PointsOf(uint16_t size) { return size ? static_cast<int32_t>(72 * int32_t{size} / 1200) : 12; }

// The document's font entry of the face in item 9, or a bare entry of
// that face when the table has none.
DOCFONTSTR FaceEntry(const EFFECTDLGSTR& s) {
  // The entry is built from the item's text alone; the document's font table is not consulted
  // here. After OK the result goes to txtAddFont, which supplies the index. Without text in the
  // item the name handed on is empty, and the write-back then adds no font.
  DOCFONTSTR entry{};
  GXCHAR typed[DOCFONT_FACE_UNITS] = {};
  const GXGENDIALOGSTR& face = s.items[EDI_FACE];
  if (face.text) gxCopyString(typed, face.text, DOCFONT_FACE_UNITS);
  txtNormaliseFaceName(&entry, typed);
  return entry;
}

// The list of item 10 from the state's styles.
void GiveStyles(EFFECTDLGSTR& s) {
  // The names are pointers into the strings of s.styles, and the item points at the vector of
  // those pointers. Any change to s.styles therefore has to be followed by a call of this function
  // before the item is used again.
  s.styleNames.clear();
  for (const EFFECTDLGSTR::Style& st : s.styles) s.styleNames.push_back(st.name.c_str());
  GXGENDIALOGSTR& it = s.items[EDI_STYLE];
  it.entries = s.styleNames.empty() ? nullptr : s.styleNames.data();
  it.entryCount = static_cast<int32_t>(s.styleNames.size());
  it.lower = 0;
  it.upper = std::max(0, it.entryCount - 1);
}

// The entry whose style word matches the effect's in its low 13 bits.
int32_t FindStyle(const EFFECTDLGSTR& s, uint16_t style) {
  // The top three bits of the word are left out of the comparison, so 0xA005 matches a listed
  // 0x0005. The first match wins, and -1 means that the face does not offer the style.
  for (size_t i = 0; i < s.styles.size(); ++i)
    if ((s.styles[i].style & 0x1FFF) == (style & 0x1FFF)) return static_cast<int32_t>(i);
  return -1;
}

// Releases the blocks the description copy owns. When OK hands the envelope over to the effect it
// clears the copy's pointer and count first, so this cannot free a block the effect now uses.
void FreeCopy(EFFECTDLGSTR& s) {
  vmFree(s.copy.text);
  s.copy.text = nullptr;
  vmFree(s.copy.envelope);
  s.copy.envelope = nullptr;
  s.copy.envelopeCount = 0;
}

// The frame rectangle of items 14 to 17, turned by item 28 about its
// top-left corner, must meet the page.
bool Validate(const EFFECTDLGSTR& s) {
  // The position items count from the page corner plus the position origin, so both are added back
  // before the frame is turned. The rotation item is in tenths of a degree, and the factor 10
  // makes it the hundredths that gxComputeRotRect is given.
  const GXGENDIALOGSTR* it = s.items;
  const int64_t x = it[EDI_X].value + s.pageRect.left + s.origin.x;
  const int64_t y = it[EDI_Y].value + s.pageRect.top + s.origin.y;
  RECT turned{};
  gxComputeRotRect(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(it[EDI_WIDTH].value),
                   static_cast<int32_t>(it[EDI_HEIGHT].value), static_cast<uint32_t>((it[EDI_ROTATION].value * 10) % 36000),
                   &turned);
  const RECT page{0, 0, s.pageRect.right - s.pageRect.left, s.pageRect.bottom - s.pageRect.top};
  // Coordinates of the page rectangle are page coordinates from its left
  // and top; the frame's are too once the rectangle's own corner is put
  // back.
  const RECT frame{turned.left - s.pageRect.left, turned.top - s.pageRect.top, turned.right - s.pageRect.left,
                   turned.bottom - s.pageRect.top};
  // Touching is not enough: with a page 1000 wide, a left edge at 1000 fails and one at 999
  // passes. An overlap of one unit in both directions is accepted, so the frame may hang over the
  // edge of the page.
  if (frame.left >= page.right || frame.top >= page.bottom || frame.right <= page.left || frame.bottom <= page.top) {
    gxMessageBoxHelp(nullptr, GXMAKEINTRESOURCE(MSG_EFFECT_OFF_DESIGN), GXMAKEINTRESOURCE(kProductTitle), 0, 0);
    return false;
  }
  return true;
}

// Takes the points of the item into the copy in 1/1200 inch: 12 becomes 12 * 1200 / 72 = 200. The
// upper bound of 3932 is the largest that still fits the 16-bit size, giving 65533, while 3933
// would give 65550 and wrap.
void SetSize(EFFECTDLGSTR& s) {
  const GXGENDIALOGSTR& it = s.items[EDI_SIZE];
  if (it.flags & kNoValue) return;
  s.copy.size = static_cast<uint16_t>(std::clamp<int64_t>(it.value, 1, 3932) * 1200 / 72);
  s.changed = 1;
}

// The new list has to be in place before the choice is checked against it. An index that still
// exists in the new face's list is kept, even though it may now name another style; any other goes
// to 0. With an empty list the index 0 matches nothing, and objStoreEffectDialogText then leaves
// the style alone.
void FaceChanged(EFFECTDLGSTR& s) {
  const DOCFONTSTR entry = FaceEntry(s);
  s.styles = objListFontStyles(entry.face);
  GiveStyles(s);
  GXGENDIALOGSTR& st = s.items[EDI_STYLE];
  if (st.value >= static_cast<int64_t>(s.styles.size()) || st.value < 0) st.value = 0;
}

// The item holds just 0 or 1, and the kind of the envelope decides what 1 stands for: mode 2 for a
// spacing envelope, mode 1 for the others. objEnableEffectControls makes the opposite translation
// when it fills the item.
void ModeChanged(EFFECTDLGSTR& s) {
  int32_t value = 0;
  const int32_t kind = objFirstEnvelopeKind(s.copy.envelope, s.copy.envelopeCount, &value);
  const bool on = s.items[EDI_MODE].value != 0;
  if (kind == GX_ENV_SPACING) s.copy.mode = on ? 2 : 0;
  else s.copy.mode = on ? 1 : 0;
  s.changed = 1;
}

// With keep proportions: the other side follows, or the larger side
// becomes the smaller.
void Proportions(EFFECTDLGSTR& s, int32_t which) {
  // The proportion kept is one to one. With 300 by 200, an edit of the width gives 300 by 300, and
  // the button, which passes 0, gives 200 by 200. Without the check mark nothing happens, for the
  // button too.
  if (!s.items[EDI_KEEP_PROPORTIONS].value) return;
  GXGENDIALOGSTR& w = s.items[EDI_WIDTH];
  GXGENDIALOGSTR& h = s.items[EDI_HEIGHT];
  if (which == EDI_WIDTH) h.value = w.value;
  else if (which == EDI_HEIGHT) w.value = h.value;
  else w.value = h.value = std::min(w.value, h.value);
  w.flags |= GXDLG_CHANGED;
  h.flags |= GXDLG_CHANGED;
}

void EditLine(EFFECTDLGSTR& s, uint32_t title, int16_t* width, uint8_t* colour) {
  HWND owner = s.view ? s.view->window : nullptr;
  objLineDialog(owner, s.document, title, width, colour, nullptr, 0);
}

// The colour and line dialogs are given fields of the copy or of frameWork, so the effect itself
// is untouched until OK. Cases that break go on to the refresh at the end; paging and the shadow
// nudges return, the nudges because they put their offsets into the copy themselves.
void Command(EFFECTDLGSTR& s, HWND dialog, int32_t control) {
  HWND owner = s.view ? s.view->window : nullptr;
  TEXTEFFECTSTR& c = s.copy;
  switch (control) {
    case EDC_TEXT_COLOUR: dlgShades(s.document, owner, 2280, &c.appearance.textFill, nullptr, 0); break;
    case EDC_OUTLINE: EditLine(s, 2582, &c.appearance.outlineWidth, &c.appearance.outlineColour); break;
    case EDC_SHADOW_COLOUR: dlgShades(s.document, owner, 2279, &c.appearance.shadowFill, nullptr, 0); break;
    case EDC_BACK_SHADE: dlgShades(s.document, owner, 2281, &c.backFill, nullptr, 0); break;
    case EDC_BACK_BORDER: EditLine(s, 2583, &c.lineWidth, &c.lineColour); break;
    case EDC_PAGE_BACK:
    case EDC_PAGE_FORWARD:
      if (s.shapes) objGalleryPage(s.shapes.get(), control == EDC_PAGE_BACK ? 1 : 2);
      return;
    case EDC_SHADOW_LEFT:
    case EDC_SHADOW_UP:
    case EDC_SHADOW_RIGHT:
    case EDC_SHADOW_DOWN: objNudgeEffectShadow(dialog, s.items, &s, control); return;
    case EDC_FIELD: {
      const OBJFIELDCHOOSERSTR chooser{s.view, s.object};
      objInsertFieldIntoItem(owner, &s.items[EDI_TEXT], &chooser);
      break;
    }
    case EDC_FRAME_SHADE: dlgShades(s.document, owner, 2282, &s.frameWork.shade, nullptr, 0); break;
    case EDC_FRAME_LINES: dlgCellBorders(owner, s.document, &s.frameWork); break;
    case EDC_SQUARE: Proportions(s, 0); break;
    default: return;
  }
  objRefreshEffectSample(dialog, s.items, &s);
}

// An item a script changed, by its index (what its control's change
// notification would do).
void ItemChanged(EFFECTDLGSTR& s, HWND dialog, int32_t item) {
  // Width and height return before the refresh, because it carries neither into the copy: it takes
  // the text, the shadow offsets, the alignment and the style. The new sides reach the state in
  // objEffectItemsToState after OK.
  switch (item) {
    case EDI_SIZE: SetSize(s); break;
    case EDI_FACE: FaceChanged(s); break;
    case EDI_MODE: ModeChanged(s); break;
    case EDI_WIDTH:
    case EDI_HEIGHT: Proportions(s, item); return;
    case EDI_APPLY_FILL:
    case EDI_APPLY_OUTLINE:
    case EDI_APPLY_SHADOW:
    case EDI_APPLY_BORDER:
    case EDI_APPLY_SHADE:
      if (s.styleGallery) objApplyStylePreset(s.styleGallery.get(), 0);
      objDedupeStylePresets(s.items, &s);
      break;
    case EDI_TEXT:
    case EDI_STYLE:
    case EDI_ALIGN:
    case EDI_SHADOW_DX:
    case EDI_SHADOW_DY: break;
    default: return;
  }
  objRefreshEffectSample(dialog, s.items, &s);
}

}  // namespace

// ---------------------------------------------------------------------------

std::vector<EFFECTDLGSTR::Style> objListFontStyles(const char16_t* face) {
  std::vector<EFFECTDLGSTR::Style> list;
  if (!face || !face[0]) return list;
  // The styles the installed face offers, as the measuring context sees
  // them; a style whose name is already listed is not listed again.
  gxEnumStyles(
      prnMeasuringContext(), face,
      [](const GXFONTSPEC* font, GXCSTR name, LPARAM user) {
        // The user argument carries the result vector through the callback. A style without a name
        // is never taken for a duplicate, so several nameless ones can be listed together.
        auto* out = reinterpret_cast<std::vector<EFFECTDLGSTR::Style>*>(user);
        const std::u16string text = name ? name : u"";
        for (const EFFECTDLGSTR::Style& st : *out)
          if (!text.empty() && st.name == text) return 1;
        out->push_back({font->style, text});
        return 1;
      },
      reinterpret_cast<LPARAM>(&list));
  return list;
}

// Positions are shown relative to the page corner plus the position origin: with an origin of 300,
// a frame at 1500 shows 1200. objEffectItemsToState adds the same offset back, so the two
// functions have to change together.
void objEffectStateToItems(GXGENDIALOGSTR* it, const EFFECTDLGSTR* s) {
  if (!it || !s) return;
  const int32_t ox = s->pageRect.left + s->origin.x, oy = s->pageRect.top + s->origin.y;
  it[EDI_X].value = s->frameX - ox;
  it[EDI_Y].value = s->frameY - oy;
  it[EDI_WIDTH].value = s->frameWidth;
  it[EDI_HEIGHT].value = s->frameHeight;
  // Insets and margins: left, right, top, bottom.
  const int32_t order[4] = {0, 2, 1, 3};
  // The items run left, right, top, bottom, while the state's arrays run left, top, right, bottom.
  // For i = 1, the right side, order gives index 2. The four inset items and the four margin items
  // must each have consecutive indexes.
  for (int32_t i = 0; i < 4; ++i) {
    it[EDI_INSET_LEFT + i].value = s->insets[order[i]];
    it[EDI_MARGIN_LEFT + i].value = s->margins[order[i]];
  }
  // The state counts hundredths of a degree and the item tenths, so 9000 is shown as 900. The cast
  // to unsigned relies on the rotation having been brought into 0 to 35999 when the dialog was set
  // up.
  it[EDI_ROTATION].value = static_cast<uint32_t>(s->rotation) / 10;
  it[EDI_VALUE1].value = s->copy.values[0];
  it[EDI_VALUE3].value = s->copy.values[2];
  it[EDI_VALUE2].value = s->copy.values[1];
  it[EDI_VALUE4].value = s->copy.values[3];
  it[EDI_SHADOW_DX].value = s->copy.appearance.shadowDx;
  it[EDI_SHADOW_DY].value = s->copy.appearance.shadowDy;
  it[EDI_WRAP].value = s->wrap;
  it[EDI_KEEP_PROPORTIONS].value = s->keepProportions;
}

// Reads the numeric items back into the state after OK. The size is taken before the rotation is
// handled, since the turn needs the centre of the new frame. Wrapping and the keep-proportions
// check are not read here; objTextEffectProperties takes them from the items itself.
void objEffectItemsToState(GXGENDIALOGSTR* it, EFFECTDLGSTR* s) {
  if (!it || !s) return;
  // The remainder of a negative number is negative in C++, hence the correction below: -900 tenths
  // become -9000 and then 27000, the same direction within one full turn.
  int32_t b = static_cast<int32_t>((it[EDI_ROTATION].value * 10) % 36000);
  if (b < 0) b += 36000;
  const int32_t ox = s->pageRect.left + s->origin.x, oy = s->pageRect.top + s->origin.y;
  s->frameX = static_cast<int32_t>(it[EDI_X].value + ox);
  s->frameY = static_cast<int32_t>(it[EDI_Y].value + oy);
  s->frameWidth = static_cast<int32_t>(it[EDI_WIDTH].value);
  s->frameHeight = static_cast<int32_t>(it[EDI_HEIGHT].value);
  const int32_t a = s->rotation;
  if (b != a) {
    // The frame turns about its centre: its top-left corner moves.
    constexpr double kPi = 3.141592654;
    // A is the old angle and D the change, in radians. The rotation is stored about the top-left
    // corner, so (c1, c2) is the way from that corner to the centre at the old angle. Adding it
    // and taking off the same vector turned by D leaves the centre in place. A 200 by 100 frame at
    // (1000, 1000) going from 0 to 90 degrees has (100, 50), which turns into (-50, 100), and the
    // corner moves to (1150, 950).
    const double A = a * kPi / 18000, D = (b - a) * kPi / 18000;
    const double hw = s->frameWidth / 2.0, hh = s->frameHeight / 2.0;
    const double c1 = hw * std::cos(A) - hh * std::sin(A), c2 = hw * std::sin(A) + hh * std::cos(A);
    s->frameX = static_cast<int32_t>(s->frameX + c1 - (c1 * std::cos(D) - c2 * std::sin(D)));
    s->frameY = static_cast<int32_t>(s->frameY + c2 - (c1 * std::sin(D) + c2 * std::cos(D)));
    s->rotation = b;
  }
  const int32_t order[4] = {0, 2, 1, 3};
  for (int32_t i = 0; i < 4; ++i) {
    s->insets[order[i]] = Clamp16(it[EDI_INSET_LEFT + i].value);
    s->margins[order[i]] = Clamp16(it[EDI_MARGIN_LEFT + i].value);
  }
  s->copy.values[0] = Clamp16(it[EDI_VALUE1].value);
  s->copy.values[2] = Clamp16(it[EDI_VALUE3].value);
  s->copy.values[1] = Clamp16(it[EDI_VALUE2].value);
  s->copy.values[3] = Clamp16(it[EDI_VALUE4].value);
  s->copy.appearance.shadowDx = static_cast<int8_t>(it[EDI_SHADOW_DX].value);
  s->copy.appearance.shadowDy = static_cast<int8_t>(it[EDI_SHADOW_DY].value);
}

// Serves two targets: the description copy on each refresh and the effect itself after OK. The
// target's old text is freed only once the new one exists, so a result of 0 leaves the target
// unchanged.
int32_t objStoreEffectDialogText(DOCUMENTSTR* d, GXGENDIALOGSTR* it, TEXTEFFECTSTR* e, EFFECTDLGSTR* s,
                                 OBJECTSTR* object) {
  if (!d || !it || !e || !s) return 0;
  const GXCHAR* shown = it[EDI_TEXT].text ? it[EDI_TEXT].text : u"";
  // Turns the shown form of the fields back into the stored one. When that yields nothing, the
  // typed text is kept as it stands, and only a failed copy of it ends the call.
  GXCHAR* text = mrgSubstituteFields(d, d->pools[0], object, shown);
  if (!text && !(text = gxCloneString(d->pools[0], shown))) return 0;
  vmFree(e->text);
  e->text = text;
  e->appearance.shadowDx = static_cast<int32_t>(std::clamp<int64_t>(it[EDI_SHADOW_DX].value, -128, 127));
  e->appearance.shadowDy = static_cast<int32_t>(std::clamp<int64_t>(it[EDI_SHADOW_DY].value, -128, 127));
  // The item counts the three alignments from 1 and the effect from 0, so 2 is stored as 1. The
  // clamp keeps a value outside the three from reaching the record.
  e->alignment = static_cast<uint8_t>(std::clamp<int64_t>(it[EDI_ALIGN].value, 1, 3) - 1);
  const int64_t chosen = it[EDI_STYLE].value;
  if (chosen >= 0 && chosen < static_cast<int64_t>(s->styles.size())) e->style = s->styles[static_cast<size_t>(chosen)].style;
  return 1;
}

// The result 1 lets OK go on, and it is also the answer when there are no items, state or document
// to check.
int32_t objTextEffectCheckPlaylistFields(HWND dialog, GXGENDIALOGSTR* it, EFFECTDLGSTR* s) {
  if (!it || !s || !s->document) return 1;
  return objCircTextCheckPlaylistFields(dialog, s->document, s->view, s->object, it[EDI_TEXT].text);
}

// Brings the copy up to date from the items and paints nothing; objDrawEffectSample does that when
// the sample item is drawn. A failed store is not reported, and the copy then keeps its former
// text.
void objRefreshEffectSample(HWND, GXGENDIALOGSTR* it, EFFECTDLGSTR* s) {
  if (!it || !s) return;
  objStoreEffectDialogText(s->document, it, &s->copy, s, s->object);
  // The sample is drawn again as the dialog shows what changed.
}

void objDrawEffectSample(GXGENDIALOGSTR* it, HDC dc, const RECT* rc, EFFECTDLGSTR* s, int32_t faceItem) {
  if (!it || !dc || !rc || !s) return;
  // The mapping mode, origins and extents set below would otherwise stay in the caller's device
  // context; the restore at the end undoes them on every path past this point.
  const int32_t saved = gxSaveDC(dc);
  gxFillRect(dc, rc, gxGetStockBrush(4));
  // Sides of at least 1 keep the divisions below from dividing by zero. The 6 taken off the area
  // is a margin of 3 on each side.
  const int32_t fw = std::max(1, s->frameWidth), fh = std::max(1, s->frameHeight);
  const int32_t aw = rc->right - rc->left - 6, ah = rc->bottom - rc->top - 6;
  if (aw > 0 && ah > 0) {
    // A box of the frame's proportions, as large as fits, centred.
    int32_t bw = aw, bh = static_cast<int32_t>(int64_t{aw} * fh / fw);
    // The box first takes the full width and falls back to the full height when it comes out too
    // tall. In an area of 200 by 100, a square frame gives 200 by 200, which is cut to 100 by 100
    // and centred 50 further in. Very long or narrow frames can round to 0, hence the lower bound
    // of 1.
    if (bh > ah) {
      bh = ah;
      bw = static_cast<int32_t>(int64_t{ah} * fw / fh);
    }
    bw = std::max(bw, 1);
    bh = std::max(bh, 1);
    const int32_t bx = rc->left + 3 + (aw - bw) / 2, by = rc->top + 3 + (ah - bh) / 2;
    // From here on one logical unit is one unit of the frame, so the border, insets and text are
    // given in frame units and scaled to the box. The mode comes first because, as in GDI, the
    // extents take effect only in a mode that allows them.
    gxSetMapMode(dc, GX_MM_ANISOTROPIC);
    gxSetWindowOrg(dc, 0, 0, nullptr);
    gxSetWindowExt(dc, fw, fh, nullptr);
    gxSetViewportOrg(dc, bx, by, nullptr);
    gxSetViewportExt(dc, bw, bh, nullptr);
    objDrawBox(s->document, dc, 0, 0, fw, fh, s->frameWork.sides, &s->frameWork.shade, 0);
    const int32_t l = std::min<int32_t>(s->insets[0], kInsetLimitX), r = std::min<int32_t>(s->insets[2], kInsetLimitX);
    const int32_t t = std::min<int32_t>(s->insets[1], kInsetLimitY), b = std::min<int32_t>(s->insets[3], kInsetLimitY);
    // When the insets use up the whole frame there is no room for text, and the sample shows the
    // box alone.
    if (fw - l - r > 0 && fh - t - b > 0) {
      DOCFONTSTR face{};
      if (faceItem >= 0 && it[faceItem].text) gxCopyString(face.face, it[faceItem].text, DOCFONT_FACE_UNITS);
      GXEFFECT record{};
      // The face comes from the item's text and not from the document's table, so a face that has
      // not been entered there can be shown. The record's text belongs to this function after a
      // success and is freed whether or not the painting worked.
      if (objFillEffectRecord(s->document, &s->copy, &record, &face, 0, 1, nullptr)) {
        s->changed = 0;
        if (gxPaintEffect(dc, l, t, fw - l - r, fh - t - b, &record)) s->copy.paintResult = record.result;
        vmFree(const_cast<GXCHAR*>(record.text));
      }
    }
  }
  gxRestoreDC(dc, saved);
}

int32_t objFieldChooserFlags(DOCUMENTSTR* document) {
  // 11 is 3 with the bit of value 8 added, which happens when the design's playlist index is above
  // 0. Without a document the answer is 3.
  return document && plDesignPlaylistIndex(nullptr, document) > 0 ? 11 : 3;
}

int32_t objInsertFieldIntoItem(HWND dialog, GXGENDIALOGSTR* item, const OBJFIELDCHOOSERSTR* chooser) {
  if (!item || !item->text || item->textSize <= 0 || !chooser || !chooser->view) return 0;
  DOCUMENTSTR* d = chooser->view->document;
  GXCHAR code[64] = {};
  if (!d || !dlgChooseFieldCode(dialog, d, objFieldChooserFlags(d), code, 64)) return 0;
  // The code goes to the end of the text behind a space, also when the text was empty. It is
  // written into the item's own buffer, with textSize as the bound for both pieces.
  gxStrncat(item->text, u" ", item->textSize);
  gxStrncat(item->text, code, item->textSize);
  item->flags |= GXDLG_CHANGED;
  return 1;
}

void objNudgeEffectShadow(HWND dialog, GXGENDIALOGSTR* it, EFFECTDLGSTR* s, int32_t control) {
  if (!it || !s) return;
  GXGENDIALOGSTR& dx = it[EDI_SHADOW_DX];
  GXGENDIALOGSTR& dy = it[EDI_SHADOW_DY];
  switch (control) {
    // The limit is tested before the step, so a value between the steps can pass 100: 99 becomes
    // 104 and -99 becomes -104. That still lies within the -128 to 127 to which
    // objStoreEffectDialogText clamps.
    case EDC_SHADOW_LEFT: if (dx.value >= -99) dx.value -= kShadowStep; break;
    case EDC_SHADOW_UP: if (dy.value >= -99) dy.value -= kShadowStep; break;
    case EDC_SHADOW_RIGHT: if (dx.value < 100) dx.value += kShadowStep; break;
    case EDC_SHADOW_DOWN: if (dy.value < 100) dy.value += kShadowStep; break;
    default: return;
  }
  dx.flags |= GXDLG_CHANGED;
  dy.flags |= GXDLG_CHANGED;
  s->copy.appearance.shadowDx = static_cast<int32_t>(dx.value);
  s->copy.appearance.shadowDy = static_cast<int32_t>(dy.value);
  // The two numbers show their new values and the sample is drawn again.
  gxSetDialogData(dialog, 1, 1);
}

// Fits the mode list and the size item to the kind of envelope the copy holds. The point size can
// be edited only for the two size kinds; for the others both size controls are disabled. It has to
// run again whenever the copy gets an envelope of another kind.
void objEnableEffectControls(EFFECTDLGSTR* s) {
  if (!s || !s->items) return;
  GXGENDIALOGSTR* it = s->items;
  GXGENDIALOGSTR& mode = it[EDI_MODE];
  int32_t def = 0;
  const int32_t kind = objFirstEnvelopeKind(s->copy.envelope, s->copy.envelopeCount, &def);
  const int32_t listed = s->modeListCount;
  if (kind == GX_ENV_SPACING) {
    // The spacing pair of the list.
    mode.entries = listed >= 4 ? s->modeList + 2 : s->modeList;
    mode.entryCount = std::min(2, listed);
    // Modes 1 and 2 both show as the second entry of the spacing pair; when the user changes the
    // item, ModeChanged writes 2 or 0.
    mode.value = (s->copy.mode == 1 || s->copy.mode == 2) ? 1 : 0;
    Enable(it[EDI_SIZE], false);
    Enable(it[EDI_SIZE_COMPANION], false);
  } else if (kind == GX_ENV_SIZE || kind == GX_ENV_SIZE2) {
    mode.entries = s->modeList;
    mode.entryCount = std::min(1, listed);
    mode.value = 0;
    Enable(it[EDI_SIZE], true);
    Enable(it[EDI_SIZE_COMPANION], true);
  } else {
    mode.entries = s->modeList;
    // The second entry is offered only when the envelope's default value is not 0. With a default
    // of 0 there is one entry, and the item shows 0 even if the copy's mode is 1.
    mode.entryCount = std::min(def != 0 ? 2 : 1, listed);
    mode.value = (def != 0 && s->copy.mode == 1) ? 1 : 0;
    Enable(it[EDI_SIZE], false);
    Enable(it[EDI_SIZE_COMPANION], false);
  }
  // The range follows the shortened list, so that KeepToRanges holds the choice to entries that
  // were offered.
  mode.lower = 0;
  mode.upper = std::max(0, mode.entryCount - 1);
  if (mode.text && mode.textSize > 0) mode.text[0] = 0;
}

namespace {

// The dialog's controls are shown: their tips, and the face's control
// made wider. A modal dialog of the library is told nothing as it opens:
// the first message the procedure hears from the running dialog stands for
// it (nothing is done while no dialog runs).
void ControlsShown(EFFECTDLGSTR& s, HWND dialog) {
  if (s.shown) return;
  const struct {
    int32_t control;
    uint32_t tip;
  } tips[] = {
      {EDC_ALIGN_LEFT, MSG_TIP_LEFT},
      {EDC_ALIGN_CENTRE, MSG_TIP_CENTRE},
      {EDC_ALIGN_RIGHT, MSG_TIP_RIGHT},
      {EDC_TEXT_COLOUR, MSG_TIP_TEXT_COLOUR},
      {EDC_OUTLINE, MSG_TIP_TEXT_COLOUR + 1},
      {EDC_SHADOW_COLOUR, MSG_TIP_TEXT_COLOUR + 2},
      {EDC_BACK_SHADE, MSG_TIP_TEXT_COLOUR + 3},
      {EDC_BACK_BORDER, MSG_TIP_TEXT_COLOUR + 4},
  };
  // A tip that is not accepted ends the function before shown is set, so the next message tries
  // again from the first tip. Once all have been taken, the work below is done a single time,
  // which matters for the widening: repeated, it would make the control grow with every message.
  for (const auto& t : tips)
    if (!gxSendGenDlgItemMessage(dialog, t.control, GXDLGM_SETTIP, 0, static_cast<LPARAM>(t.tip))) return;
  s.shown = 1;
  s.window = dialog;
  RECT face{};
  if (gxSendGenDlgItemMessage(dialog, EDC_FACE, GXDLGM_GETRECT, 0, reinterpret_cast<LPARAM>(&face))) {
    face.right += OBJ_EFFECT_FACE_WIDENING;
    gxSendGenDlgItemMessage(dialog, EDC_FACE, GXDLGM_SETRECT, 0, reinterpret_cast<LPARAM>(&face));
  }
}

}  // namespace

LRESULT objTextEffectDialogProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (!g_effect) return 0;
  EFFECTDLGSTR& s = *g_effect;
  ControlsShown(s, dialog);
  if (message == GXDLG_SHOWN) return 1;
  if (message == WM_DRAWITEM) {
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    if (!n || !n->dc) return 1;
    // For drawing and item changes wParam is an item index, while for pointer messages and
    // commands it is a control id. The pointer branch finds its item in the notification instead.
    const int32_t item = static_cast<int32_t>(wParam);
    if (item == EDI_SAMPLE) {
      objDrawEffectSample(s.items, n->dc, &n->rect, &s, EDI_FACE);
    } else if (item == EDI_SHAPES || item == EDI_STYLES) {
      GALLERYSTR* g = item == EDI_SHAPES ? s.shapes.get() : s.styleGallery.get();
      gxFillRect(n->dc, &n->rect, gxGetStockBrush(4));
      // Without a gallery the area is just filled. Otherwise the cells of the current grid are
      // drawn in order, columns times rows of them.
      for (int32_t c = 0; g && c < g->columns * g->rows; ++c) {
        const RECT cell = objGalleryCellRect(g, &n->rect, c);
        objDrawGalleryCell(n->dc, &cell, c, g, ODA_DRAWENTIRE);
      }
    }
    return 1;
  }
  if (message == GXDLG_POINTER) {
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    const int32_t control = static_cast<int32_t>(wParam);
    GALLERYSTR* g = control == EDC_SHAPES ? s.shapes.get() : control == EDC_STYLES ? s.styleGallery.get() : nullptr;
    if (g && n) {
      const GXGENDIALOGSTR& it = s.items[n->item];
      // For the gallery items lower and upper are the width and height of the area, so the
      // rectangle starts at 0, 0. The sample is refreshed only when the gallery reports that the
      // click did something.
      const RECT rc{0, 0, it.lower, it.upper};
      if (objGalleryClick(g, n->point, &rc)) objRefreshEffectSample(dialog, s.items, &s);
    }
    return 1;
  }
  if (message == GXDLG_ITEMCHANGED) {
    ItemChanged(s, dialog, static_cast<int32_t>(wParam));
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  Command(s, dialog, static_cast<int32_t>(wParam & 0xFFFF));
  return 1;
}

// Runs the dialog on a copy of the description and returns 1 only when OK was accepted and the
// effect was written, else 0. Objects of another type and a call while a dialog is already open
// are turned away at once.
int32_t objTextEffectProperties(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* object) {
  if (!d || !object || object->type != OBJ_TEXTEFFECT || g_effect) return 0;
  auto* e = static_cast<TEXTEFFECTSTR*>(object);
  // 1. The text in its shown form, the dialog's items.
  GXCHAR* shown = mrgFormatFieldText(d, object, e->text ? e->text : u"", nullptr, nullptr, 0, 1);
  if (!shown) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), OBJ_EFFECT_DIALOG, &count);
  // The items are reached by fixed index from here on, so a resource with fewer than EDI_COUNT of
  // them cannot be used.
  if (!items || count < EDI_COUNT) {
    gxFreeDialogData(items, count);
    // The formatting may hand back the effect's own text instead of a new block, and that must not
    // be freed; the same test is made again once the text has been copied into its item.
    if (shown != e->text) vmFree(shown);
    return 0;
  }
  auto state = std::make_unique<EFFECTDLGSTR>();
  EFFECTDLGSTR& s = *state;
  s.view = view;
  s.self = &s;
  s.document = d;
  s.object = e;
  s.page = e->page;
  s.items = items;
  s.count = count;
  s.currentPreset = -1;
  // 2. The installed faces as item 9's list (every one: the window
  // library marks none of them with the scalable bit of the font table).
  int32_t installed = 0;
  const DOCFONTSTR* fonts = txtInstalledFonts(&installed);
  // The list keeps pointers into the table of installed fonts and no copies, so that table has to
  // stay in place while the dialog uses the list.
  for (int32_t i = 0; fonts && i < installed; ++i) s.faceNames.push_back(fonts[i].face);
  items[EDI_FACE].entries = s.faceNames.empty() ? nullptr : s.faceNames.data();
  items[EDI_FACE].entryCount = static_cast<int32_t>(s.faceNames.size());
  // 3. The state from the object; the text, face and alignment items.
  s.copy = *e;
  // The assignment above also copied the pointers to blocks that belong to the effect. They are
  // cleared so that FreeCopy cannot release them; the copy gets a text and an envelope of its own
  // in step 6.
  s.copy.text = nullptr;
  s.copy.envelope = nullptr;
  s.copy.envelopeCount = 0;
  s.copy.secondText = nullptr;
  s.copy.boundsCache = nullptr;
  s.description = &s.copy;
  s.margins[0] = e->marginLeft;
  s.margins[1] = e->marginTop;
  s.margins[2] = e->marginRight;
  s.margins[3] = e->marginBottom;
  std::copy(e->insets, e->insets + 4, s.insets);
  s.frame = e->border;
  s.frameWork = e->border;
  // Brings any stored angle into 0 to 35999: -9000 becomes 27000. The conversion to the rotation
  // item depends on it.
  s.rotation = ((e->rotation % 36000) + 36000) % 36000;
  s.frameX = e->x + e->content.x;
  s.frameY = e->y + e->content.y;
  s.frameWidth = e->content.width;
  s.frameHeight = e->content.height;
  s.keepProportions = (e->flags & 0x8000) ? 1 : 0;
  s.wrap = static_cast<int32_t>(e->flags & OF_WRAP_MASK);
  // The full list is remembered because objEnableEffectControls points the item at parts of it and
  // shortens its count, and has to start from the whole list each time.
  s.modeList = items[EDI_MODE].entries;
  s.modeListCount = items[EDI_MODE].entryCount;
  if (items[EDI_TEXT].text) gxCopyString(items[EDI_TEXT].text, shown, items[EDI_TEXT].textSize);
  if (shown != e->text) vmFree(shown);
  const DOCFONTSTR* font =
      (e->font < d->fonts.count && d->fonts.entries) ? &static_cast<const DOCFONTSTR*>(d->fonts.entries)[e->font] : nullptr;
  if (items[EDI_FACE].text && font) gxCopyString(items[EDI_FACE].text, font->face, items[EDI_FACE].textSize);
  // The choice the text is drawn with, also for values outside the three.
  items[EDI_ALIGN].value = objGetOwnAlignment(e) + 1;
  // 4. The styles of the face; the effect's own when none is listed.
  s.styles = objListFontStyles(items[EDI_FACE].text);
  int32_t chosen = FindStyle(s, s.copy.style);
  if (chosen < 0 && !s.styles.empty()) {
    // The face does not offer the effect's style, so the first listed one is taken while the top
    // three bits stay: 0xA005 with a first style of 0x0010 becomes 0xA010.
    s.copy.style = static_cast<uint16_t>((s.copy.style & 0xE000) | (s.styles[0].style & 0x1FFF));
    chosen = FindStyle(s, s.copy.style);
  }
  if (s.styles.empty()) {
    // A nameless entry with the effect's own style word keeps the choice valid, and storing entry
    // 0 writes the same style back.
    s.styles.push_back({s.copy.style, u""});
    chosen = 0;
  }
  GiveStyles(s);
  items[EDI_STYLE].value = std::max(chosen, 0);
  // 5. The size and its presets; the apply checks and the double mark.
  items[EDI_SIZE].value = PointsOf(e->size);
  // The entries are two-byte numbers and not string pointers; the cast only satisfies the field's
  // type, and entrySize tells the two apart.
  items[EDI_SIZE].entries = reinterpret_cast<const char16_t* const*>(kSizePresets);
  items[EDI_SIZE].entrySize = 2;
  items[EDI_SIZE].entryCount = 15;
  for (int32_t i = EDI_APPLY_FILL; i <= EDI_APPLY_SHADE; ++i) items[i].value = 1;
  items[EDI_DOUBLE_MARK].value = 1;
  // 6. The copy's own text and envelope.
  s.copy.text = gxCloneString(d->pools[0], e->text ? e->text : u"");
  bool ok = s.copy.text != nullptr;
  if (ok && e->envelope && e->envelopeCount > 0) {
    // An effect without an envelope of its own leaves the copy without one, which is no failure. A
    // failed clone is: the dialog is then not opened and the function goes straight to the
    // clean-up.
    s.copy.envelope = objCloneEnvelopes(d, e->envelope, e->envelopeCount);
    s.copy.envelopeCount = s.copy.envelope ? e->envelopeCount : 0;
    ok = s.copy.envelope != nullptr;
  }
  // 7. Place, galleries, mode choice.
  int16_t limits[4] = {};
  int32_t origin[2] = {};
  if (view && objGetPositionLimits(view, e, limits, origin, e->page, 0)) {
    s.origin = POINT{origin[0], origin[1]};
  }
  // A wide stand-by page for effects whose page has no usable layout entry, so that Validate still
  // has something to test against. With an entry, only the page's width and height are used and
  // the corner stays at 0, 0.
  s.pageRect = RECT{0, 0, 0x7FFF, 0x7FFF};
  if (d->mainText && d->mainText->layout && e->page >= 0 && e->page < d->mainText->entryCount) {
    const LAYOUTENTRYSTR& entry = d->mainText->layout[e->page];
    if (entry.right > entry.left && entry.bottom > entry.top)
      s.pageRect = RECT{0, 0, entry.right - entry.left, entry.bottom - entry.top};
  }
  if (ok) {
    objEffectStateToItems(items, &s);
    s.shapes.reset(objBuildShapeGallery(EDC_SHAPES, &s, 0));
    s.styleGallery.reset(objBuildStyleGallery(EDC_STYLES, &s));
    ok = s.shapes && s.styleGallery;
  }
  int32_t changed = 0;
  if (ok) {
    objEnableEffectControls(&s);
    objDedupeStylePresets(items, &s);
    objStoreEffectDialogText(d, items, &s.copy, &s, object);
    g_effect = &s;
    const int32_t confirmed = gxGenDialogBox(gxGetAppRes(), OBJ_EFFECT_DIALOG, view ? view->window : nullptr,
                                             objTextEffectDialogProc, items, count, reinterpret_cast<intptr_t>(&s));
    g_effect = nullptr;
    // Values a script put past either end of an item take that end.
    KeepToRanges(items, count);
    // Headless, a dialog that fails its checks (the playlist fields, then
    // the frame on the design) cannot stay open for a correction: it ends
    // as cancelled, with its message or question shown.
    if (confirmed && objTextEffectCheckPlaylistFields(view ? view->window : nullptr, items, &s) && Validate(s)) {
      // Applying: the text around the old place reflows first.
      objReflowAround(d, object);
      // The old area has to be marked while the object still has its old position;
      // objSetRotatedRect moves it further down.
      if (view) viewInvalidateObject(view, object);
      objEffectItemsToState(items, &s);
      if (objStoreEffectDialogText(d, items, e, &s, object)) {
        e->flags = s.items[EDI_KEEP_PROPORTIONS].value ? (e->flags | 0x8000u) : (e->flags & ~0x8000u);
        e->flags = (e->flags & ~uint32_t{OF_WRAP_MASK}) | static_cast<uint32_t>(items[EDI_WRAP].value & OF_WRAP_MASK);
        if (!(items[EDI_SIZE].flags & kNoValue))
          e->size = static_cast<uint16_t>(std::clamp<int64_t>(items[EDI_SIZE].value, 1, 3932) * 1200 / 72);
        // The copy's appearance includes the shadow offsets that objEffectItemsToState has just
        // read from the items, so that call has to come before this assignment.
        e->appearance = s.copy.appearance;
        e->backFill = s.copy.backFill;
        e->lineWidth = s.copy.lineWidth;
        e->lineColour = s.copy.lineColour;
        std::copy(s.copy.values, s.copy.values + 4, e->values);
        e->alignment = s.copy.alignment;
        e->mode = s.copy.mode;
        e->marginLeft = s.margins[0];
        e->marginTop = s.margins[1];
        e->marginRight = s.margins[2];
        e->marginBottom = s.margins[3];
        std::copy(s.insets, s.insets + 4, e->insets);
        e->border = s.frameWork;
        e->rotation = s.rotation;
        // The face is entered in the font table.
        DOCFONTSTR entry = FaceEntry(s);
        const int32_t index = entry.face[0] ? txtAddFont(d, &entry) : -1;
        // The index counts only if the entry found there really bears the requested face, so the
        // effect is not tied to some other font.
        const bool entered = index >= 0 && index < d->fonts.count &&
                             gxCompareStrings(static_cast<const DOCFONTSTR*>(d->fonts.entries)[index].face, entry.face,
                                              TRUE) == 0;
        if (entered) {
          e->font = static_cast<uint16_t>(index);
          if (s.copy.envelope) {
            vmFree(e->envelope);
            // The envelope changes owner here: the effect's old one is freed, the copy's block is
            // taken over without cloning, and the copy's pointer is cleared for FreeCopy. The
            // legacy number goes to 0 because the effect now carries its own envelope.
            e->envelope = s.copy.envelope;
            e->envelopeCount = s.copy.envelopeCount;
            e->envelopeId = s.copy.envelopeId;
            e->legacyEffect = 0;
            s.copy.envelope = nullptr;
            s.copy.envelopeCount = 0;
          }
          // Each side is at least 1, so a width or height of 0 in the items cannot leave an empty
          // frame. The top-left corner is passed as the point as well, matching the corner that
          // objEffectItemsToState worked out for the new angle.
          const RECT content{s.frameX, s.frameY, s.frameX + std::max(1, s.frameWidth),
                             s.frameY + std::max(1, s.frameHeight)};
          objSetRotatedRect(object, &content, POINT{content.left, content.top});
          if (view) {
            txtQueueCharStripUpdate(view);
            txtQueueParaStripUpdate(view);
          }
          // The cached bounds describe the old shape and are dropped before the page is laid out
          // again. An effect with a negative page gets no new layout.
          objDropEffectBounds(d, object);
          if (object->page >= 0) objRelayout(d, object, object->page, 1, 1, 1, 1);
          d->modified = 1;
          changed = 1;
        }
      }
    }
  }
  // Reached after OK, cancel and a failed set-up alike, so the copy's blocks and the items are
  // released in one place.
  FreeCopy(s);
  gxFreeDialogData(items, count);
  return changed;
}
