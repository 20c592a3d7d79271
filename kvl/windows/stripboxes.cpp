// The control strips' boxes and items: font and style boxes, design-tool
// buttons, strip item commands, tool pop-ups and owner-drawn items.
#include "windows/stripboxes.h"

#include <algorithm>

#include "dialogs/alpha.h"
#include "dialogs/colortable.h"
#include "dialogs/linelists.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/fmttables.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "doc/frameservices.h"
#include "windows/stripdraw.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "text/charsel.h"
#include "text/fmtstrip.h"
#include "text/parasel.h"
#include "windows/docrec.h"
#include "windows/docservices.h"
#include "windows/docwin.h"
#include "windows/layoutsetup.h"
#include "windows/winerror.h"
#include "text/objlines.h"
#include "gxmemman/arith.h"

namespace {

constexpr int32_t kStyleBox = 21030, kFontBox = 21031, kSizeBox = 21032;
constexpr uint32_t kStripPopups = 1002;
constexpr uint32_t kPopupFlags = 264;

// The text of a strip item (the edit part), at most `units` - 1 long.
int32_t ItemText(int32_t item, char16_t* text, int32_t units) {
  HWND strip = gxEnumCtlStripsForItem(item, HWND());
  if (!strip) return 0;
  return static_cast<int32_t>(gxSendCtlStrip(strip, item, GXCTL_GETTEXT, static_cast<WPARAM>(units),
                                             reinterpret_cast<LPARAM>(text)));
}

// The object controls' changes are one undo step each ("Edit Object"):
// the selected objects' copies are taken first, and a change whose copies
// cannot be taken is not made. A transparency typed into a box changes the
// objects as it is typed; its keystrokes and the final Enter share the
// step the first of them took while that step is still the newest.
constexpr int32_t kUndoEditObject = 31;
constexpr uint32_t kMsgValueRange = 2645;  // "The value must be between 0 and 100"
struct LiveEdit {
  VIEWSTR* view = nullptr;
  uint32_t item = 0;
  GXUNDOENTRY* entry = nullptr;
  void* data = nullptr;
  // The selection the step holds copies of: its first object and count.
  OBJECTSTR* first = nullptr;
  int32_t count = 0;
} g_live;

OBJECTSTR* FirstSelected(VIEWSTR* view) {
  DOCUMENTSTR* d = view->document;
  const int32_t page = view->currentObject && view->currentObject->page >= 0 ? view->currentObject->page
                                                                              : view->currentPage;
  if (!d || !d->pages || page < 0 || page >= d->pageCount) return nullptr;
  for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next)
    if (o->state & OS_SELECTED) return o;
  return nullptr;
}

bool SelectionUndo(VIEWSTR* view) {
  g_live = LiveEdit{};
  return view->selectedCount > 0 && docUndoObjectCopies(view, kUndoEditObject) != 0;
}

// A step of its own unless the newest step is the one this box's typing
// took for this same selection (another selection's objects are not in
// its copies).
bool LiveUndo(VIEWSTR* view, uint32_t item) {
  GXUNDOENTRY* newest = gxGetNextUndo(nullptr);
  if (g_live.view == view && g_live.item == item && newest && newest == g_live.entry && newest->data == g_live.data &&
      g_live.first == FirstSelected(view) && g_live.count == view->selectedCount)
    return true;
  if (!SelectionUndo(view)) return false;
  newest = gxGetNextUndo(nullptr);
  g_live = LiveEdit{view, item, newest, newest ? newest->data : nullptr, FirstSelected(view), view->selectedCount};
  return true;
}

// A percent typed into a transparency box: digits, spaces around them and
// the box's own per cent sign after them. -1 for anything else.
int32_t ReadPercent(const char16_t* text) {
  int32_t i = 0, n = 0, digits = 0;
  while (text[i] == u' ') ++i;
  for (; text[i] >= u'0' && text[i] <= u'9'; ++i) {
    if (++digits > 4) return -1;
    n = n * 10 + (text[i] - u'0');
  }
  while (text[i] == u' ') ++i;
  if (text[i] == u'%') ++i;
  while (text[i] == u' ') ++i;
  return digits && !text[i] ? n : -1;
}

// The fill (21066) and line (21065) transparency boxes: on a keystroke
// (code 24) the typed percent is applied as it stands and a bad one is
// left for later; on Enter or leaving the box (30, 28) a bad one is
// refused with a message, and the box shows the selection again.
void TransparencyBox(VIEWSTR* view, uint32_t id, uint32_t code) {
  if (code != GXCTL_EDITED && code != GXCTL_LEFT && code != GXCTL_COMMITTED) return;
  const bool live = code == GXCTL_EDITED;
  char16_t text[80] = {};
  ItemText(static_cast<int32_t>(id), text, 80);
  DOCUMENTSTR* d = view->document;
  if (!text[0]) {
    if (!live) txtRefreshObjectStrip(d, view);
    return;
  }
  const int32_t percent = ReadPercent(text);
  if (percent < 0 || percent > 100) {
    if (live) return;
    winErrorBox(view->window, kMsgValueRange);
    // As with a refused point size: a click that closed the box is ignored.
    gxCtlStripRefuseValue();
    txtRefreshObjectStrip(d, view);
    return;
  }
  const int32_t alpha = 255 - gxSMulDiv(percent, 255, 100);
  // Enter after keystrokes in the same box closes their step.
  const bool sameEdit = g_live.view == view && g_live.item == id;
  if (live || sameEdit ? LiveUndo(view, id) : SelectionUndo(view))
    dlgApplyAlphaToSelection(view, id == 21066 ? 0 : 1, alpha, live ? 1 : 0);
  if (!live) {
    g_live = LiveEdit{};
    txtRefreshObjectStrip(d, view);
  }
}

// A choice in a line list (4049 the style, 21071 the width) or a colour
// drop-down (21067 the fill, 21072 the line colour) applied to the
// selected objects as one undo step; the strip then shows the selection.
void ObjectChoice(VIEWSTR* view, uint32_t id, int32_t value) {
  if (value == -1) return;
  DOCUMENTSTR* d = view->document;
  // A value outside the list changes nothing and leaves no step.
  const bool valid = id == 4049    ? value >= 0 && value <= 4
                     : id == 21071 ? value >= 0 && value <= 7
                                   : value == -3 || (value >= 0 && value <= 254);
  if (valid && SelectionUndo(view)) {
    switch (id) {
      case 4049: txtLineStyleCommand(view, value); break;
      case 21071: txtLineWidthCommand(view, value); break;
      case 21067: txtFillColorCommand(view, value); break;
      default: txtLineColorCommand(view, value); break;
    }
  }
  txtRefreshObjectStrip(d, view);
}

VIEWSTR* ActiveView() {
  for (VIEWSTR* v = winFirstView(); v; v = v->next)
    if (v->active) return v;
  return nullptr;
}

}  // namespace

void winFillFontCombo(DOCUMENTSTR* d) {
  for (HWND strip = gxEnumCtlStripsForItem(kStyleBox, HWND()); strip; strip = gxEnumCtlStripsForItem(kStyleBox, strip)) {
    gxSendCtlStrip(strip, kStyleBox, GXCTL_RESET, 0, 0);
    if (!d || !d->paraStyles.entries) continue;
    for (int32_t i = 0; i < d->paraStyles.count; ++i) {
      const PARASTYLESTR& s = d->paraStyles.entries[i];
      if (s.flags & 0x2000) continue;
      // The record starts with the name; a name that fills its field has
      // no terminator of its own.
      char16_t name[25] = {};
      std::copy(s.name, s.name + 24, name);
      gxSendCtlStrip(strip, kStyleBox, GXCTL_ADDITEM, 0, reinterpret_cast<LPARAM>(name));
    }
  }
}

void winRefreshFontBoxes(DOCUMENTSTR* d, VIEWSTR* view) {
  int32_t count = 0;
  const DOCFONTSTR* fonts = prnInstalledFonts(&count);
  for (HWND strip = gxEnumCtlStripsForItem(kFontBox, HWND()); strip; strip = gxEnumCtlStripsForItem(kFontBox, strip)) {
    gxSendCtlStrip(strip, kFontBox, GXCTL_RESET, 0, 0);
    for (int32_t i = 0; fonts && i < count; ++i) {
      char16_t face[31] = {};
      std::copy(fonts[i].face, fonts[i].face + 30, face);
      gxSendCtlStrip(strip, kFontBox, GXCTL_ADDITEM, 0, reinterpret_cast<LPARAM>(face));
    }
  }
  winFillFontCombo(d);
  if (d && view) {
    // Every control is sent again: the boxes were just refilled.
    txtForceStripUpdate();
    txtRefreshCharStrip(d, view);
    txtForceParaStripUpdate();
    txtRefreshParaStrip(d, view);
    if (view->toolMode == 1) {
      gxSendCtlStrips(21013, GXCTL_SETSTATE, 1, 0);
      gxSendCtlStrips(21004, GXCTL_SETSTATE, 10, 0);
    }
  }
  winClearFontBoxesStale();
}

int32_t winSyncToolState(VIEWSTR* view) {
  if (!view || !view->document || view->document->documentKind != DOCKIND_LABEL) return 0;
  LAYOUTSETSTR* set = view->document->layoutSet;
  DOCWINSTR* r = set ? set->window : nullptr;
  if (!r) return 0;
  const uint32_t mask = viewToolPermission(view);
  const int32_t selected = view->selectedCount;
  if (r->toolPairSet && r->toolPair[0] == mask && static_cast<int32_t>(r->toolPair[1]) == selected) return 0;
  r->toolPair[0] = mask;
  r->toolPair[1] = static_cast<uint32_t>(selected);
  r->toolPairSet = 1;
  mfEnableStripButtons(view, mask);
  return 0;
}

int32_t winStripGoToBox(uint32_t command) {
  const int32_t item = command == 389 ? kFontBox : kSizeBox;
  HWND strip = gxEnumCtlStripsForItem(item, HWND());
  if (!strip) return 0;
  gxSetCtlFocus(strip, item);
  gxSendCtlStrip(strip, item, GXCTL_DROPDOWN, 1, 0);
  return 1;
}

intptr_t winStripItemCommand(VIEWSTR* view, uint32_t id, uint32_t code) {
  if (!view || !view->document) return -1;
  switch (id) {
    case 389:
    case 391:
      winStripGoToBox(id);
      return 0;
    case 21033:
    case 21034:
    case 21035:
      // The bold, italic and underline buttons are the Format menu's.
      txtCharCommand(view, static_cast<int32_t>(id - 21033 + 510));
      return 0;
    case kFontBox: {
      if (code != GXCTL_COMMITTED && code != GXCTL_EDITCLOSED) return 0;
      char16_t text[261] = {};
      if (ItemText(kFontBox, text, 261) > 0) txtApplyFontName(view->editStore, view, text);
      return 0;
    }
    case kSizeBox: {
      if (code != GXCTL_COMMITTED && code != GXCTL_EDITCLOSED) return 0;
      char16_t text[80] = {};
      ItemText(kSizeBox, text, 80);
      if (txtApplySizeText(view->editStore, view, text) < 0) {
        // Refused (the user was told): the box shows the size in force
        // again, and a click that closed the box is ignored.
        gxCtlStripRefuseValue();
        txtForceStripUpdate();
        txtRefreshCharStrip(view->document, view);
      }
      return 0;
    }
    case kStyleBox: {
      if (code != GXCTL_COMMITTED) return 0;
      char16_t text[261] = {};
      DOCUMENTSTR* d = view->document;
      if (ItemText(kStyleBox, text, 261) <= 0 || !d->paraStyles.entries) return 0;
      for (int32_t i = 0; i < d->paraStyles.count; ++i) {
        const PARASTYLESTR& s = d->paraStyles.entries[i];
        if (s.flags & 0x2000) continue;
        int32_t k = 0;
        while (k < 24 && s.name[k] && s.name[k] == text[k]) ++k;
        if ((k == 24 && !text[24]) || (k < 24 && !s.name[k] && !text[k])) {
          txtApplyParaStyle(d, view, i);
          break;
        }
      }
      return 0;
    }
    case 21065:
    case 21066:
      TransparencyBox(view, id, code);
      return 0;
    case 4049:
      if (code == GXCTL_COMMITTED || code == GXCTL_LEFT) winApplyLineTypeChoice(view);
      return 0;
    case 21071:
      if (code == GXCTL_COMMITTED || code == GXCTL_LEFT) winApplyLineWidthChoice(view);
      return 0;
    case 21067:
    case 21072:
      return code == GXCTL_COMMITTED ? winStripColorCommand(view, id) : 0;
    default:
      return -1;
  }
}

int32_t winApplyLineTypeChoice(VIEWSTR* view) {
  HWND strip = gxEnumCtlStripsForItem(4049, HWND());
  if (view && strip) ObjectChoice(view, 4049, static_cast<int32_t>(gxSendCtlStrip(strip, 4049, GXCTL_GETSEL, 0, 0)));
  return 0;
}

int32_t winApplyLineWidthChoice(VIEWSTR* view) {
  HWND strip = gxEnumCtlStripsForItem(21071, HWND());
  if (view && strip)
    ObjectChoice(view, 21071, static_cast<int32_t>(gxSendCtlStrip(strip, 21071, GXCTL_GETSEL, 0, 0)));
  return 0;
}

intptr_t winStripColorCommand(VIEWSTR* view, uint32_t id) {
  if (!view || !view->document) return 2;
  DOCUMENTSTR* d = view->document;
  if (id == 21064) {
    // The text colour: the colour of the insertion format is offered.
    FMTSUMMARYSTR now{};
    txtGetSelectionCharFormat(d, view, &now);
    const int32_t current = now.chars.color;
    HWND strip = gxEnumCtlStripsForItem(21064, HWND());
    const int32_t chosen =
        gxColorSelMade(mnhWndFrame, strip, 21064, d->colours.entries, d->colours.count, 0, current, d,
                       dlgColorTableChangedProc);
    if (chosen < 0) {
      // Cancelled (or the table edited): the boxes show the colour in force.
      txtSetStripColor(d, current);
      return 2;
    }
    txtSetStripColor(d, chosen);
    txtApplyCharAttribute(view->editStore, view, 3, chosen, 0);
    return 0;
  }
  if (id != 21067 && id != 21072) return 2;
  const FMTSUMMARYSTR& shown = txtStripState()->objects;
  const int32_t current = id == 21067 ? shown.fillColour : shown.lineColour;
  HWND strip = gxEnumCtlStripsForItem(static_cast<int32_t>(id), HWND());
  const int32_t chosen =
      gxColorSelMade(mnhWndFrame, strip, static_cast<int32_t>(id), d->colours.entries, d->colours.count, 0, current,
                     d, dlgColorTableChangedProc);
  if (chosen < 0 && chosen != -3) {
    // Cancelled: the drop-downs show the selection's colour again.
    txtRefreshObjectStrip(d, view);
    return 2;
  }
  ObjectChoice(view, id, chosen);
  return 0;
}

void winStripPopupMenu(HWND designView, HWND strip, int32_t item, int32_t n) {
  RECT part{};
  if (!gxSendCtlStrip(strip, item, GXCTL_GETRECT, 0, reinterpret_cast<LPARAM>(&part))) return;
  // The item on the screen: the menu opens at its corner and keeps clear
  // of it.
  POINT at{part.left, part.top}, end{part.right, part.bottom};
  ClientToScreen(strip, &at);
  ClientToScreen(strip, &end);
  const RECT exclude{at.x, at.y, end.x, end.y};
  gxPopupHide();
  const uint32_t chosen =
      gxPopupMenuExt(mnhWndFrame, at.x, at.y, &exclude, appPopupSet(kStripPopups), kPopupFlags, n);
  gxSendCtlStrip(strip, item, GXCTL_RELEASE, 0, 0);
  if (chosen && designView) PostMessage(designView, WM_COMMAND, chosen, 0);
}

int32_t winDrawFontItem(HWND control, const DRAWITEMSTRUCT* item, DOCUMENTSTR* d) {
  if (!item) return 0;
  char16_t face[GXCTL_TEXT_UNITS] = {};
  const auto index = static_cast<int32_t>(item->itemID);
  if (index < 0) return 0;
  if (d || !control) {
    HWND strip = gxEnumCtlStripsForItem(static_cast<int32_t>(item->CtlID), HWND());
    if (!strip || gxSendCtlStrip(strip, static_cast<int32_t>(item->CtlID), GXCTL_GETITEMTEXT,
                                 static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(face)) <= 0)
      return 0;
  } else if (SendMessage(control, GXCTL_GETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(face)) <= 0) {
    return 0;
  }
  int32_t kind = 2, printer = 0, icon = 0;
  if (const DOCFONTSTR* f = winFindFont(face)) {
    kind = (f->flags & 0x40) ? 4 : 2;
    printer = f->kind == 2 ? 1 : 0;
  }
  if (d && kind != 4 && dlgFindCharStyle(d, face) >= 0) icon = 2119;
  return gxDrawFontItemWYSIWYG(item, face, kind, icon, printer);
}

int32_t winStripPaintItem(HWND, DOCUMENTSTR* d, const DRAWITEMSTRUCT* item) {
  if (!item) return 0;
  const auto id = static_cast<int32_t>(item->CtlID);
  switch (id) {
    case 4049:
    case 21071:
      // The window's background, then the line sample of the entry (the
      // strip marks no entry as the selection's own).
      if (!(item->itemAction & 8)) gxFillRect(item->hDC, &item->rcItem, gxGetStockBrush(8));
      if (id == 4049)
        dlgDrawLineListItem(d, item, static_cast<int32_t>(item->itemID), nullptr);
      else
        dlgDrawLineWidthItem(d, item, static_cast<int32_t>(item->itemID), nullptr);
      return 1;
    case kFontBox:
      return winDrawFontItem(HWND(), item, d);
    case 21064:
    case 21067:
    case 21072: {
      HWND strip = gxEnumCtlStripsForItem(id, HWND());
      if (!strip) return 0;
      char16_t text[GXCTL_TEXT_UNITS] = {};
      LRESULT answer = 0;
      const auto index = static_cast<int32_t>(item->itemID);
      if (index >= 0) answer = gxSendCtlStrip(strip, id, GXCTL_GETITEMTEXT, static_cast<WPARAM>(index),
                                              reinterpret_cast<LPARAM>(text));
      return gxCtlDrawColorItem(item, d ? d->colours.entries : nullptr, d ? d->colours.count : 0, text, answer, 0);
    }
    default:
      return 0;
  }
}

int32_t winStripMeasureItem(HWND viewWindow, MEASUREITEMSTRUCT* item) {
  if (!item) return 0;
  uint32_t least = 0;
  switch (item->CtlID) {
    case 4049:
    case 21071:
      least = 20;
      break;
    case kFontBox:
      least = 24;
      break;
    case 21064:
    case 21067:
    case 21072: {
      int32_t size = 0;
      gxThemeGetPropertyInt(viewWindow, nullptr, 66, -1, u"Size", &size);
      least = static_cast<uint32_t>(std::max(0, size));
      break;
    }
    default:
      return 0;
  }
  if (item->itemHeight < least) item->itemHeight = least;
  return 1;
}

int32_t winStripDrawItem(HWND, const DRAWITEMSTRUCT* item) {
  VIEWSTR* v = ActiveView();
  if (!v || !v->document || !item) return 0;
  return winStripPaintItem(v->window, v->document, item);
}

int32_t winStripMeasureRequest(HWND, MEASUREITEMSTRUCT* item) {
  VIEWSTR* v = ActiveView();
  return v ? winStripMeasureItem(v->window, item) : 0;
}
