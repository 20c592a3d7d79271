// Circular text: Add Circular Text, the properties dialog (data 2196) with
// its colour, line and character buttons, the shadow nudges, the layout
// mode's rules for the other items, the OK checks and what OK writes back,
// and the line-break conversion between the stored text and the edit box.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "canvas/circtext.h"
#include "canvas/effectdlg.h"
#include "canvas/objects.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/textfx.h"
#include "doc/document.h"
#include "doc/effectservices.h"
#include "doc/services.h"
#include "doc/textfx.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/dlgtips.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "text/charfmt.h"
#include "text/parasel.h"

namespace {

// Edits a circular text through copies: objCircTextProperties loads the format, appearance,
// background and border into a CircDialog, and FillItems puts the place, sizes, angles and texts
// into the dialog's items. While the dialog runs, Proc finds that state through g_dialog and
// passes buttons to Command, which changes the copies and items. After OK, Validate decides
// whether the entries can stand, and Apply then writes them into the object, making whatever can
// fail before it changes a field. objAddCircText places a new object on the page first and then
// opens its properties.
constexpr GXCHAR kLineBreak = 5;
constexpr uint32_t kTitle = 900;
constexpr uint32_t kMsgDiameters = 2627, kMsgOffDesign = 2598, kSampleString = 2563;
constexpr int32_t kShadowStep = 8;
constexpr int32_t kTextUnits = 512;

// The state of one run of the dialog, living on the stack of objCircTextProperties. The items are
// borrowed: that function loads and frees them, so nothing here releases them.
struct CircDialog {
  DOCUMENTSTR* document = nullptr;
  VIEWSTR* view = nullptr;
  CIRCTEXTSTR* object = nullptr;
  // A private copy of the format table's entry; Apply adds the edited copy to the table and stores
  // the resulting index, so other text using the old entry keeps it.
  CHARFMTSTR format{};
  TEXTFXSTR appearance{};
  SHADESTR shade{};
  BORDERLINESTR border{};
  RECT pageRect{};  // the page's area, from its own top-left corner
  // The point the centre fields count from, relative to the page's corner. FillItems subtracts it,
  // and Validate and Apply add it back, so the three must stay in step.
  POINT origin{};
  GXGENDIALOGSTR* items = nullptr;
  int32_t count = 0;
  bool shown = false;  // the controls' tips given
};

// Set only while the dialog loop runs. It points at a local variable, so it must be cleared before
// that function returns; while it is set, a second call of objCircTextProperties returns 0.
CircDialog* g_dialog = nullptr;

void Enable(GXGENDIALOGSTR& it, bool on) {
  it.flags = on ? (it.flags & ~GXDLG_DISABLED) : (it.flags | GXDLG_DISABLED);
}

// Takes 64 bits so that a large item value is limited instead of wrapping: 70000 becomes 32767,
// where a plain cast would give 4464.
int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// The layout mode's rules: an arc (mode 0) uses every item; the whole
// ring (modes 1 and 2) has no arc extent or direction, shows the ring,
// and mode 2 has no second text.
void ModeRules(CircDialog& s) { objCircTextModeRules(s.items); }

}  // namespace

void objCircTextModeRules(GXGENDIALOGSTR* it) {
  if (!it) return;
  const int64_t mode = it[CDI_MODE].value;
  // Everything the mode governs is enabled first, so going from mode 2 back to 0 opens the second
  // text and the arc items again. Values forced below are not put back by that change.
  for (int32_t i : {CDI_ARC, CDI_FLAG2, CDI_REVERSED, CDI_RING, CDI_NOT_FLAG1, CDI_ARC_EXTRA, CDI_SECOND,
                    CDI_SECOND_LABEL})
    Enable(it[i], true);
  if (mode != 0) {
    for (int32_t i : {CDI_ARC, CDI_FLAG2, CDI_REVERSED, CDI_RING, CDI_NOT_FLAG1, CDI_ARC_EXTRA}) Enable(it[i], false);
    it[CDI_RING].value = 1;
    // The item is the inverse of flag 0x2: mode 2 leaves it at 0, which Apply stores as the flag
    // set, and mode 1 stores it cleared.
    it[CDI_NOT_FLAG1].value = mode == 1 ? 1 : 0;
  }
  // Only the entry is closed; the second text stays in its item, and Apply still stores it, so it
  // is there again when the mode changes back.
  if (mode == 2) {
    Enable(it[CDI_SECOND], false);
    Enable(it[CDI_SECOND_LABEL], false);
  }
}

namespace {

// The nudges have something to move only when the shadow has a fill, so kind 0 disables all four.
void ShadowButtons(CircDialog& s) {
  for (int32_t i = CDI_SHADOW_FIRST; i <= CDI_SHADOW_LAST; ++i) Enable(s.items[i], s.appearance.shadowFill.kind != 0);
}

// The limit is tested before the step, so an offset can pass 100 by less than one step: from 0 it
// goes 8, 16 and on to 96, then 104, where the next press does nothing. The negative side ends at
// -104 likewise.
void Nudge(CircDialog& s, int32_t control) {
  int32_t& x = s.appearance.shadowDx;
  int32_t& y = s.appearance.shadowDy;
  switch (control) {
    case CDC_SHADOW_UP: if (y > -100) y -= kShadowStep; break;
    case CDC_SHADOW_RIGHT: if (x < 100) x += kShadowStep; break;
    case CDC_SHADOW_DOWN: if (y < 100) y += kShadowStep; break;
    case CDC_SHADOW_LEFT: if (x > -100) x -= kShadowStep; break;
    default: break;
  }
}

void Command(CircDialog& s, int32_t control) {
  HWND owner = s.view ? s.view->window : nullptr;
  TEXTFXSTR& a = s.appearance;
  switch (control) {
    case CDC_CHARACTER:
      // The text colour is held twice, in the format and in the fill's first colour. This button
      // and the text colour button each copy it across, so the sample and the stored object agree.
      if (dlgEditCharFormat(owner, s.document, &s.format, 48) > 0) a.textFill.color1 = s.format.color;
      break;
    case CDC_FIELD: {
      const OBJFIELDCHOOSERSTR chooser{s.view, s.object};
      objInsertFieldIntoItem(owner, &s.items[CDI_TEXT], &chooser);
      break;
    }
    case CDC_TEXT_COLOUR:
      if (dlgShades(s.document, owner, 2280, &a.textFill, nullptr, 0)) s.format.color = a.textFill.color1;
      break;
    case CDC_OUTLINE: {
      // The line dialog works on locals, and the appearance takes them over only when it is
      // confirmed.
      uint8_t colour = a.outlineColour;
      int16_t width = a.outlineWidth;
      if (objLineDialog(owner, s.document, 2582, &width, &colour, nullptr, 0)) {
        a.outlineWidth = width;
        a.outlineColour = colour;
        a.flags &= ~uint32_t{TFX_MARK_C};
      }
      break;
    }
    case CDC_SHADOW_COLOUR:
      if (dlgShades(s.document, owner, 2279, &a.shadowFill, nullptr, 0)) a.flags &= ~uint32_t{TFX_MARK_B};
      // The fill may have gained or lost its kind in the dialog, so the nudge buttons are set
      // again.
      ShadowButtons(s);
      break;
    case CDC_SHADOW_UP:
    case CDC_SHADOW_RIGHT:
    case CDC_SHADOW_DOWN:
    case CDC_SHADOW_LEFT: Nudge(s, control); break;
    case CDC_BACK_SHADE: dlgShades(s.document, owner, 2281, &s.shade, nullptr, 0); break;
    case CDC_BACK_BORDER: {
      // The line dialog takes a signed 16-bit width, so a wider stored border is cut to 32767
      // before it is handed over.
      int16_t width = static_cast<int16_t>(std::min<int32_t>(s.border.width[0], INT16_MAX));
      uint8_t colour = s.border.color;
      if (objLineDialog(owner, s.document, 2583, &width, &colour, nullptr, 0)) {
        s.border.width[0] = static_cast<uint16_t>(std::max<int16_t>(width, 0));
        s.border.color = colour;
        // Confirming replaces whatever border kind there was: a width of 3 gives kind 1, a width
        // of 0 gives kind 0.
        s.border.kind = width != 0 ? 1 : 0;
      }
      break;
    }
    default: break;
  }
}

// The sample: the control's text centred, in the format's font and colour
// with the appearance, on white.
void DrawSample(CircDialog& s, HDC dc, const RECT& rc) {
  // The mapping mode, extents and text colour changed below belong to the dialog's drawing
  // context, so they are saved here and put back at the end, also when no font can be made.
  const int32_t saved = gxSaveDC(dc);
  gxFillRect(dc, &rc, gxGetStockBrush(4));
  GXCHAR text[81] = {};
  gxLoadString(gxGetAppRes(), kSampleString, text, 81);
  int32_t length = 0;
  while (length < 80 && text[length]) ++length;
  const int32_t ppi = std::max(1, gxGetDeviceCaps(dc, GX_LOGPIXELSY));
  if (length > 0) {
    gxSetMapMode(dc, GX_MM_ANISOTROPIC);
    // 1200 logical units cover one inch of ppi pixels. At 96 pixels per inch a pixel is 12.5
    // units, so a box 300 pixels wide becomes 3750 units.
    gxSetWindowExt(dc, 1200, 1200, nullptr);
    gxSetViewportExt(dc, ppi, ppi, nullptr);
    POINT box[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    // The box arrives in device pixels and can be converted only once the mapping above is in
    // force; the white fill was done before it, in pixels.
    gxDPtoLP(dc, box, 2);
    const RECT inner{box[0].x, box[0].y, box[1].x, box[1].y};
    GXFONTSPEC spec{};
    txtCharFormatToFontSpec(s.document, &s.format, &spec, false);
    if (HFONT font = gxCreateFont(dc, &spec)) {
      HFONT oldFont = gxSelectFont(dc, font);
      objSelectTextEffectDoc(dc, s.document, &s.appearance, &inner);
      SIZE extent{};
      gxGetTextExtent(dc, text, length, &extent);
      gxSetTextColor(dc, objGetColorValue(s.document, s.format.color, 0));
      GXTEXTMETRIC tm{};
      gxGetTextMetric(dc, &tm);
      const int32_t x = (inner.left + inner.right - extent.cx) / 2;
      const int32_t baseline = (inner.top + inner.bottom) / 2 + extent.cy * 2 / 3;
      gxExtTextOut(dc, x, baseline - tm.ascent, 0, nullptr, text, length, nullptr);
      // The effect and then the font are taken out of the context before the font is deleted, as a
      // font should not be deleted while selected.
      gxSetTextEffect(dc, nullptr);
      gxSelectFont(dc, oldFont);
      gxDeleteFont(font);
    }
  }
  gxRestoreDC(dc, saved);
}

// The appearance buttons get their tips once the controls are shown: the
// first message the procedure hears from the running dialog (the library
// sends a modal dialog nothing as it opens).
void ControlsShown(CircDialog& s, HWND dialog) {
  // Proc calls this for each message. If one tip is not accepted, shown stays false and the next
  // message tries all five again.
  if (s.shown) return;
  // The order matters: the tip strings are numbered consecutively from MSG_TIP_TEXT_COLOUR, and
  // the position in this list picks the string.
  const int32_t buttons[] = {CDC_TEXT_COLOUR, CDC_OUTLINE, CDC_SHADOW_COLOUR, CDC_BACK_SHADE, CDC_BACK_BORDER};
  for (size_t i = 0; i < std::size(buttons); ++i)
    if (!gxSendGenDlgItemMessage(dialog, buttons[i], GXDLGM_SETTIP, 0, MSG_TIP_TEXT_COLOUR + static_cast<LPARAM>(i)))
      return;
  s.shown = true;
}

LRESULT Proc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (!g_dialog) return 0;
  CircDialog& s = *g_dialog;
  ControlsShown(s, dialog);
  if (message == WM_DRAWITEM) {
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    if (n && n->dc && static_cast<int32_t>(wParam) == CDI_SAMPLE) DrawSample(s, n->dc, n->rect);
    return 1;
  }
  if (message == GXDLG_ITEMCHANGED) {
    // Only a change of the mode item needs the rules again; other items are simply read after OK.
    if (static_cast<int32_t>(wParam) == CDI_MODE) ModeRules(s);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  // The low word of wParam is the control's number; the high word carries the notification code
  // and is masked off.
  Command(s, static_cast<int32_t>(wParam & 0xFFFF));
  return 1;
}

// Runs after the dialog has closed. False makes the caller show it again with the same items, so
// the user's entries are kept.
bool Validate(CircDialog& s) {
  const GXGENDIALOGSTR* it = s.items;
  if (!objCircTextCheckPlaylistFields(nullptr, s.document, s.view, s.object, s.items[CDI_TEXT].text)) return false;
  const int64_t outside = it[CDI_OUTSIDE].value, inside = it[CDI_INSIDE].value;
  // A thin ring is refused only when its hole is also more than half the outside. Outside 1000
  // with inside 900 fails (100 left, 900 over 500); outside 200 with inside 90 passes although
  // only 110 is left.
  if (outside - inside < 150 && inside > outside / 2) {
    gxMessageBoxHelp(nullptr, GXMAKEINTRESOURCE(kMsgDiameters), GXMAKEINTRESOURCE(kTitle), 0, 0);
    return false;
  }
  // The ring's square about the entered centre must meet the page.
  const int64_t cx = it[CDI_CENTRE_X].value + s.origin.x, cy = it[CDI_CENTRE_Y].value + s.origin.y;
  const int64_t left = cx - outside / 2, top = cy - outside / 2;
  const int64_t right = left + outside, bottom = top + outside;
  const int64_t pw = s.pageRect.right - s.pageRect.left, ph = s.pageRect.bottom - s.pageRect.top;
  // Merely touching the page's edge counts as off it. With origin 0 and outside 1000, a centre at
  // -500 gives a right edge of 0 and is refused; -499 gives 1 and passes.
  if (right <= 0 || bottom <= 0 || left >= pw || top >= ph) {
    gxMessageBoxHelp(nullptr, GXMAKEINTRESOURCE(kMsgOffDesign), GXMAKEINTRESOURCE(kTitle), 0, 0);
    return false;
  }
  return true;
}

void FillItems(CircDialog& s, const GXCHAR* shown) {
  GXGENDIALOGSTR* it = s.items;
  CIRCTEXTSTR* c = s.object;
  CIRCFIELDS f;
  objGetCircFields(c, &f);
  // The stored width includes the side margins; the dialog shows the ring alone.
  const int64_t outside = std::min<int64_t>(int64_t{c->width} - c->marginLeft - c->marginRight, 32767);
  // With x 1000, width 2200, side margins of 100 and the page corner and origin at 0, outside is
  // 2000 and the centre 2100. Apply undoes this with the same halving, so an odd diameter does not
  // make the object drift.
  it[CDI_CENTRE_X].value = int64_t{c->x} + c->marginLeft - s.pageRect.left - s.origin.x + outside / 2;
  it[CDI_CENTRE_Y].value = int64_t{c->y} + c->marginTop - s.pageRect.top - s.origin.y + outside / 2;
  it[CDI_OUTSIDE].value = outside;
  it[CDI_INSIDE].value = std::min(f.inside, 32767);
  it[CDI_MARGIN_LEFT].value = c->marginLeft;
  it[CDI_MARGIN_LEFT + 1].value = c->marginTop;
  it[CDI_MARGIN_LEFT + 2].value = c->marginRight;
  it[CDI_MARGIN_LEFT + 3].value = c->marginBottom;
  it[CDI_MODE].value = f.layoutMode;
  if (it[CDI_TEXT].text) objConvertLineBreaks(it[CDI_TEXT].text, it[CDI_TEXT].textSize, shown, 1);
  if (it[CDI_SECOND].text)
    gxCopyString(it[CDI_SECOND].text, c->secondText ? c->secondText : u"", it[CDI_SECOND].textSize);
  // Stored hundredths of a degree are shown as tenths, so the last digit is dropped: 4505 shows as
  // 450 and OK stores 4500. The arc extent below behaves the same.
  it[CDI_START].value = f.startAngle / 10;
  it[CDI_INSET_TOP].value = c->insets[1];
  it[CDI_INSET_BOTTOM].value = c->insets[3];
  it[CDI_ARC].value = f.arcExtent / 10;
  it[CDI_FLAG2].value = (f.flags & 0x4) ? 1 : 0;
  it[CDI_REVERSED].value = (f.flags & CIRC_REVERSED) ? 1 : 0;
  // The check is the inverse of the flag: checked means the background and border cover the whole
  // ring.
  it[CDI_RING].value = (f.flags & CIRC_BAND) ? 0 : 1;
  it[CDI_NOT_FLAG1].value = (f.flags & 0x2) ? 0 : 1;
  it[CDI_ALIGN].value = std::clamp(f.alignment, 0, 2);
  it[CDI_KEEP].value = (c->flags & 0x8000) ? 1 : 0;
  it[CDI_PAGE].value = 1;
  // The inside diameter, item 3, stays open for a group member. Apply tests the same flag and
  // leaves the member's position and size alone.
  if (c->flags & OF_GROUP_MEMBER)
    for (int32_t i : {0, 1, 2, 4, 5, 6, 7})  // place, outside diameter, margins
      Enable(it[i], false);
  // This must follow the values above, because modes 1 and 2 overwrite the ring check and item 24.
  // It does not touch the items disabled for a group member.
  ModeRules(s);
  ShadowButtons(s);
}

// OK: the items into the object. 0 when a format or a string cannot be
// made (nothing changed then).
int32_t Apply(CircDialog& s) {
  DOCUMENTSTR* d = s.document;
  CIRCTEXTSTR* c = s.object;
  GXGENDIALOGSTR* it = s.items;
  CHARFMTSTR format = s.format;
  // Circular text never carries underline or strike-out, so they are removed even if the character
  // dialog set them.
  format.attributes &= static_cast<uint16_t>(~(CF_UNDERLINE | CF_STRIKE));
  const int32_t index = txtAddCharFormat(d, &format, -1);
  if (index < 0) return 0;
  // The text: CR LF back into line codes, field values back into codes.
  std::u16string edited(static_cast<size_t>(std::max(1, it[CDI_TEXT].textSize)) + 1, u'\0');
  // Converting back never lengthens the text, since CR LF shrinks to one code, so a buffer of the
  // item's size is enough.
  objConvertLineBreaks(edited.data(), static_cast<int32_t>(edited.size()), it[CDI_TEXT].text ? it[CDI_TEXT].text : u"", 0);
  GXCHAR* text = mrgSubstituteFields(d, d->pools[0], c, edited.c_str());
  // If the substitution gives nothing, the edited text is stored as typed; only when that copy
  // fails too is OK abandoned.
  if (!text && !(text = gxCloneString(d->pools[0], edited.c_str()))) return 0;
  GXCHAR* second = nullptr;
  if (it[CDI_SECOND].text && it[CDI_SECOND].text[0]) {
    second = gxCloneString(d->pools[0], it[CDI_SECOND].text);
    if (!second) {
      // The new first text does not belong to the object yet, so it has to be released here.
      vmFree(text);
      return 0;
    }
  }
  // The object is invalidated and the text around it reflowed both before and after the change,
  // because the old place and the new one each need it.
  if (s.view) viewInvalidateObject(s.view, c);
  objReflowAround(d, c);
  CIRCFIELDS f;
  objGetCircFields(c, &f);
  const int32_t oldMode = f.layoutMode;
  const int32_t outside = static_cast<int32_t>(std::clamp<int64_t>(it[CDI_OUTSIDE].value, 1, 32767));
  c->marginLeft = Clamp16(it[CDI_MARGIN_LEFT].value);
  c->marginTop = Clamp16(it[CDI_MARGIN_LEFT + 1].value);
  c->marginRight = Clamp16(it[CDI_MARGIN_LEFT + 2].value);
  c->marginBottom = Clamp16(it[CDI_MARGIN_LEFT + 3].value);
  if (!(c->flags & OF_GROUP_MEMBER)) {
    // Uses the margin just written, already limited to 16 bits, so the margins must be stored
    // before the position.
    c->x = static_cast<int32_t>(it[CDI_CENTRE_X].value - c->marginLeft + s.pageRect.left + s.origin.x - outside / 2);
    c->y = static_cast<int32_t>(it[CDI_CENTRE_Y].value - c->marginTop + s.pageRect.top + s.origin.y - outside / 2);
    // The object stays square: the height repeats the width made from the side margins and the
    // diameter.
    c->width = c->height = c->marginLeft + outside + c->marginRight;
  }
  f.layoutMode = static_cast<int32_t>(std::clamp<int64_t>(it[CDI_MODE].value, 0, 2));
  f.inside = static_cast<int32_t>(std::clamp<int64_t>(it[CDI_INSIDE].value, 0, 32767));
  // Applies only when an arc becomes a whole ring: outside 2000 with inside 1700 is stored as
  // 1000. An object already in mode 1 or 2 keeps the inside diameter entered.
  if (oldMode == 0 && f.layoutMode != 0) f.inside = std::min(f.inside, outside / 2);
  // A full turn wraps to zero: 3600 tenths is stored as 0, and 450 as 4500. For the arc extent, 0
  // stands for the full circle, so 3600 there means the same.
  f.startAngle = static_cast<int32_t>((it[CDI_START].value % 3600) * 10);
  f.arcExtent = static_cast<int32_t>((it[CDI_ARC].value % 3600) * 10);
  const auto bit = [&f](uint32_t b, bool on) { f.flags = on ? (f.flags | b) : (f.flags & ~b); };
  bit(0x4, it[CDI_FLAG2].value != 0);
  bit(CIRC_REVERSED, it[CDI_REVERSED].value != 0);
  bit(CIRC_BAND, it[CDI_RING].value == 0);
  bit(0x2, it[CDI_NOT_FLAG1].value == 0);
  if (it[CDI_ALIGN].value >= 0 && it[CDI_ALIGN].value <= 2) f.alignment = static_cast<int32_t>(it[CDI_ALIGN].value);
  // The fields were read from the object first, so what the dialog does not show, such as the two
  // transparency slots, goes back unchanged.
  objSetCircFields(c, &f);
  c->insets[1] = Clamp16(it[CDI_INSET_TOP].value);
  c->insets[3] = Clamp16(it[CDI_INSET_BOTTOM].value);
  c->flags = it[CDI_KEEP].value ? (c->flags | 0x8000u) : (c->flags & ~0x8000u);
  c->charFormat = static_cast<uint16_t>(index);
  // The old strings are released only now that nothing can fail any more; the object owns the new
  // ones from here on.
  vmFree(c->text);
  c->text = text;
  vmFree(c->secondText);
  c->secondText = second;
  objTextFxToRecord(&s.appearance, &c->attrs);
  c->shade = s.shade;
  c->line = s.border;
  objDropWrapOutline(c);
  if (s.view) viewInvalidateObject(s.view, c);
  objReflowAround(d, c);
  if (s.view) txtQueueParaStripUpdate(s.view);
  return 1;
}

}  // namespace

int32_t objConvertLineBreaks(GXCHAR* dst, int32_t count, const GXCHAR* src, int32_t toEdit) {
  if (!dst || count <= 0) return 0;
  int32_t n = 0;
  for (const GXCHAR* p = src; p && *p && n < count - 1; ++p) {
    if (toEdit && *p == kLineBreak) {
      // A CR LF pair is never split. With count 4 and two characters followed by a line code, the
      // pair would need four units plus the terminator's place, so the copy ends at length 2.
      if (n + 2 > count - 1) break;
      dst[n++] = u'\r';
      dst[n++] = u'\n';
    } else if (!toEdit && (*p == u'\r' || *p == u'\n')) {
      // Looking one unit ahead is within the string, since at worst it reads the terminator.
      // Skipping the LF makes CR LF a single code, while LF followed by CR gives two.
      if (*p == u'\r' && p[1] == u'\n') ++p;
      dst[n++] = kLineBreak;
    } else {
      dst[n++] = *p;
    }
  }
  dst[n] = 0;
  return n;
}

int32_t objCircTextProperties(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* object) {
  if (!d || !object || object->type != OBJ_CIRCTEXT || g_dialog) return 0;
  auto* c = static_cast<CIRCTEXTSTR*>(object);
  if (!d->charFormats.entries || c->charFormat >= d->charFormats.count) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), OBJ_CIRCTEXT_DIALOG, &count);
  // The code indexes items up to CDI_COUNT - 1 and edits both texts in place, so a shorter
  // resource or one without text buffers is turned away.
  if (!items || count < CDI_COUNT || !items[CDI_TEXT].text || !items[CDI_SECOND].text) {
    gxFreeDialogData(items, count);
    return 0;
  }
  // The text shown with its fields' values.
  GXCHAR* shown = mrgFormatFieldText(d, object, c->text ? c->text : u"", nullptr, nullptr, 0, 1);
  if (!shown) {
    gxFreeDialogData(items, count);
    return 0;
  }
  CircDialog s;
  s.document = d;
  s.view = view;
  s.object = c;
  s.format = d->charFormats.entries[c->charFormat];
  objTextFxFromRecord(&c->attrs, &s.appearance);
  s.shade = c->shade;
  s.border = c->line;
  s.items = items;
  s.count = count;
  // When no page layout is available, the largest 16-bit square stands in for the page, so the
  // check against its edges still has limits.
  s.pageRect = RECT{0, 0, 0x7FFF, 0x7FFF};
  if (d->mainText && d->mainText->layout && c->page >= 0 && c->page < d->mainText->entryCount) {
    RECT pr{};
    viewGetLayoutEntryRect(d->mainText, c->page, &pr);
    // Only the page's size is kept; its corner is moved to 0, 0 because object positions are
    // measured from there.
    if (pr.right > pr.left && pr.bottom > pr.top) s.pageRect = RECT{0, 0, pr.right - pr.left, pr.bottom - pr.top};
    int16_t limits[4] = {};
    int32_t origin[2] = {};
    if (view && objGetPositionLimits(view, c, limits, origin, c->page, 0)) s.origin = POINT{origin[0], origin[1]};
  }
  FillItems(s, shown);
  // The formatter may hand back the object's own string, which must not be freed here.
  if (shown != c->text) vmFree(shown);
  int32_t changed = 0;
  g_dialog = &s;
  // A refused OK shows the dialog again; one answered alike twice (nobody
  // there to change it) ends as cancelled.
  for (int32_t round = 0; round < 16; ++round) {
    // Each round passes the same items and state, so a refused OK reopens with what was entered.
    // After 16 refusals the loop ends with the object unchanged.
    const int32_t confirmed = gxGenDialogBox(gxGetAppRes(), OBJ_CIRCTEXT_DIALOG, view ? view->window : nullptr, Proc,
                                             items, count, reinterpret_cast<intptr_t>(&s));
    if (!confirmed) break;
    if (Validate(s)) {
      changed = Apply(s);
      break;
    }
    if (gxDialogAnsweredByDefault(OBJ_CIRCTEXT_DIALOG)) break;
  }
  g_dialog = nullptr;
  gxFreeDialogData(items, count);
  return changed;
}

int32_t objAddCircText(VIEWSTR* view) {
  if (!view || !view->document) return 0;
  DOCUMENTSTR* d = view->document;
  if (!d->mainText || !d->mainText->layout || d->mainText->entryCount <= 0) return 0;
  const int32_t page = std::clamp(view->currentPage, 0, d->mainText->entryCount - 1);
  // The current design when the document has one, else the page's area.
  RECT area{};
  if (!viewDesignRect(d, &area) || area.right <= area.left || area.bottom <= area.top) {
    RECT pr{};
    viewGetLayoutEntryRect(d->mainText, page, &pr);
    area = RECT{0, 0, pr.right - pr.left, pr.bottom - pr.top};
  }
  if (area.right <= area.left || area.bottom <= area.top) return 0;
  CIRCTEXTSTR* c = objCreateCircText(view, &area, page);
  if (!c) return 0;
  // An object the page does not take is still owned here and has to be freed.
  if (!objInsertCircText(view, c, page)) {
    objFree(d, c);
    return 0;
  }
  if (c->page >= 0) objRelayout(d, c, c->page, 1, 1, 1, 1);
  d->modified = 1;
  // The result is ignored: cancelling the properties leaves the new circular text in place, and
  // the function still returns 1.
  objEditProperties(d, view, c, -1, 0);
  return 1;
}

int32_t objCircTextCheckPlaylistFields(HWND dialog, DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* object,
                                       const GXCHAR* text) {
  if (!d || !d->showPlaylistValues) return 1;
  // Works on a temporary copy in short-code form, used only to count the playlist fields; the
  // item's text is not altered.
  GXSTR codes = mrgNamedToShortCodes(d, d->pools[0], object, text ? text : u"");
  // Without memory for the codes nothing can be found: OK goes on, and
  // storing the text fails the same way.
  if (!codes) return 1;
  GXSTR kept = nullptr;
  int32_t count = 0;
  PLSECTIONSTR* playlist = plObjectPlaylist(view, object, &count, -1);
  const int32_t fields = plApplyPlaylistToText(view, &codes, &kept, playlist, count, 0, 1, nullptr, 1, 1);
  vmFree(codes);
  if (!fields) return 1;
  // The question is asked over the dialog if one is given, else over the view's window. Validate
  // passes no dialog, as its own has already closed.
  return plConfirmShowFields(dialog ? dialog : view ? view->window : nullptr, view) ? 1 : 0;
}
