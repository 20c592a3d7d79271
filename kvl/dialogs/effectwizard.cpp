// The text effect wizard (command 204): a shape page, an appearance page
// and a text page under the window library's wizard (gxWizard, wizard data
// 2160), each page with a procedure of its own and a live picture, then
// the new effect placed on the current page. The shape page has two views:
// the effect files, then the shapes of the chosen file; Next in the first
// view opens the second and stays on the page.
#include "dialogs/effectwizard.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "canvas/effect.h"
#include "canvas/effectdlg.h"
#include "canvas/objects.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/effectservices.h"
#include "doc/fieldservices.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgfocus.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlgres.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "gxwin/wizard.h"
#include "text/charfmt.h"

constexpr uint32_t kDefaultFace = 2599;
constexpr char16_t kSampleText[] = u"Sample Text Effect";
constexpr int32_t kStart = 1200, kBelowTop = 300;
constexpr uint32_t kWizardData = 2160;
// The headings: controls 500 and 501 on every page; on the shape page 500,
// 502 and 503 belong to its first view, 501, 504 and 505 to its second.
constexpr int32_t kFirstViewControls[3] = {500, 502, 503}, kSecondViewControls[3] = {501, 504, 505};
constexpr int32_t kHeadingPoints = 10, kNoDeviceDpi = 96;
constexpr int16_t kSizes[15] = {6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 24, 36, 48, 72};

// The wizard's state while its pages run.
struct EFFECTWIZARDSTR {
  HFONT heading = nullptr;  // the pages' headings
  VIEWSTR* view = nullptr;
  DOCUMENTSTR* document = nullptr;
  TEXTEFFECTSTR* object = nullptr;  // made at the start, placed on finishing
  int32_t page = 0;                 // the design page it goes on
  RECT rect{};
  std::vector<const char16_t*> fonts;  // the installed faces
  int32_t font = 0;
  char16_t text[EWZ_TEXT_UNITS] = {};
  // The working copy: the effect description with its galleries, over
  // the effect dialog's items (kept hidden: the galleries read their
  // face, checks and marks there).
  EFFECTDLGSTR work;
  GXGENDIALOGSTR* hidden = nullptr;
  int32_t hiddenCount = 0;
  int32_t shapeView = 0;  // 0 the files, 1 the shapes of the chosen file
  char16_t face[60] = {};
  int32_t points = 12;
  GXGENDIALOGSTR* items = nullptr;  // the page shown, while it shows
  int32_t count = 0;
  uint32_t shown = 0;
  // The styles of the chosen face (the text page's list).
  std::vector<EFFECTDLGSTR::Style> styles;
  std::vector<const char16_t*> styleNames;
  // The font table as it was: a new effect enters its face at once, and a
  // wizard that places nothing gives it back.
  std::vector<DOCFONTSTR> fontsBefore;
  ~EFFECTWIZARDSTR() {
    if (heading) gxDeleteFont(heading);
    if (object && document && document->fonts.count >= static_cast<int32_t>(fontsBefore.size())) {
      auto* table = static_cast<DOCFONTSTR*>(document->fonts.entries);
      if (table) std::copy(fontsBefore.begin(), fontsBefore.end(), table);
      document->fonts.count = static_cast<int32_t>(fontsBefore.size());
    }
    vmFree(work.copy.text);
    vmFree(work.copy.envelope);
    work.shapes.reset();
    work.styleGallery.reset();
    gxFreeDialogData(hidden, hiddenCount);
    if (object && document) objFree(document, object);
  }
};

namespace {

EFFECTWIZARDSTR* g_wizard = nullptr;

int32_t PointsOf(uint16_t size) { return size ? static_cast<int32_t>(72 * int32_t{size} / 1200) : 12; }

void ListStyles(EFFECTWIZARDSTR& w, GXGENDIALOGSTR& item) {
  w.styles = objListFontStyles(w.face);
  if (w.styles.empty()) w.styles.push_back({w.work.copy.style, u""});
  w.styleNames.clear();
  for (const EFFECTDLGSTR::Style& s : w.styles) w.styleNames.push_back(s.name.c_str());
  item.entries = w.styleNames.data();
  item.entryCount = static_cast<int32_t>(w.styleNames.size());
  item.lower = 0;
  item.upper = item.entryCount - 1;
  if (item.value < 0 || item.value >= item.entryCount) item.value = 0;
}

// The working copy's face into the hidden face item (the galleries and the
// preview paint with it).
void ShareFace(EFFECTWIZARDSTR& w) {
  GXGENDIALOGSTR& f = w.hidden[EDI_FACE];
  if (f.text) gxCopyString(f.text, w.face, f.textSize);
}

// The text page's items into the working copy: the face, the size, the
// style, the alignment, the mode and the text.
void TakeTextPage(EFFECTWIZARDSTR& w) {
  GXGENDIALOGSTR* it = w.items;
  if (!it || w.shown != EWZ_TEXT_PAGE) return;
  if (it[EWI_FONT].text) gxCopyString(w.face, it[EWI_FONT].text, 60);
  ShareFace(w);
  if (!(it[EWI_SIZE].flags & 0x2000000u)) {
    w.points = static_cast<int32_t>(std::clamp<int64_t>(it[EWI_SIZE].value, 1, 999));
    w.work.copy.size = static_cast<uint16_t>(w.points * 1200 / 72);
  }
  const int64_t style = it[EWI_STYLE].value;
  if (style >= 0 && style < static_cast<int64_t>(w.styles.size()))
    w.work.copy.style = w.styles[static_cast<size_t>(style)].style;
  w.work.copy.alignment = static_cast<uint8_t>(std::clamp<int64_t>(it[EWI_ALIGN].value, 1, 3) - 1);
  int32_t value = 0;
  const int32_t kind = objFirstEnvelopeKind(w.work.copy.envelope, w.work.copy.envelopeCount, &value);
  const bool on = it[EWI_MODE].value != 0;
  w.work.copy.mode = kind == GX_ENV_SPACING ? (on ? 2 : 0) : (on ? 1 : 0);
  if (it[EWI_TEXT].text) gxCopyString(w.text, it[EWI_TEXT].text, EWZ_TEXT_UNITS);
  // The preview shows the text with its named fields as codes.
  DOCUMENTSTR* d = w.document;
  if (GXCHAR* coded = mrgNamedToShortCodes(d, d->pools[0], w.object, w.text)) {
    vmFree(w.work.copy.text);
    w.work.copy.text = coded;
  }
}

void FillPage(EFFECTWIZARDSTR& w, uint32_t id, GXGENDIALOGSTR* it) {
  if (it[EWI_FONT].text) gxCopyString(it[EWI_FONT].text, w.face, it[EWI_FONT].textSize);
  it[EWI_FONT].entries = w.fonts.empty() ? nullptr : w.fonts.data();
  it[EWI_FONT].entryCount = static_cast<int32_t>(w.fonts.size());
  it[EWI_ALIGN].value = w.work.copy.alignment + 1;
  if (id != EWZ_TEXT_PAGE) return;
  it[EWI_SIZE].value = w.points;
  it[EWI_SIZE].entries = reinterpret_cast<const char16_t* const*>(kSizes);
  it[EWI_SIZE].entrySize = 2;
  it[EWI_SIZE].entryCount = 15;
  it[EWI_MODE].value = w.work.copy.mode != 0 ? 1 : 0;
  if (it[EWI_TEXT].text) gxCopyString(it[EWI_TEXT].text, w.text, it[EWI_TEXT].textSize);
  ListStyles(w, it[EWI_STYLE]);
  for (size_t i = 0; i < w.styles.size(); ++i)
    if ((w.styles[i].style & 0x1FFF) == (w.work.copy.style & 0x1FFF)) it[EWI_STYLE].value = static_cast<int64_t>(i);
}

// The shape chooser's view: the files, or the shapes of the chosen file.
void ShapeView(EFFECTWIZARDSTR& w, int32_t view) {
  GALLERYSTR* g = w.work.shapes.get();
  w.shapeView = view;
  if (!g || !g->top) return;
  if (view == 0) {
    g->shown = g->top.get();
    return;
  }
  GALLERYLISTSTR* list = g->shown ? g->shown : g->top.get();
  if (list->secondLevel) return;
  const int32_t at = std::clamp(list->current, 0, std::max(0, list->count - 1));
  GALLERYITEMSTR& item = list->items[static_cast<size_t>(at)];
  if (item.hasSecondLevel && item.secondLevel) g->shown = item.secondLevel;
}

// A chooser drawn whole; while its control has the focus, its current
// cell shows the focus rectangle.
void DrawGallery(GALLERYSTR* g, HDC dc, const RECT& rc, bool focused) {
  gxFillRect(dc, &rc, gxGetStockBrush(4));
  for (int32_t c = 0; g && c < g->columns * g->rows; ++c) {
    const RECT cell = objGalleryCellRect(g, &rc, c);
    objDrawGalleryCell(dc, &cell, c, g, focused ? ODA_DRAWENTIRE | ODA_SELECT : uint32_t{ODA_DRAWENTIRE});
  }
}

// The new effect's rectangle: 1200 units square, centred across the
// visible part of the page and 300 units below its top, fitted into it.
RECT StartRect(VIEWSTR* view, int32_t page) {
  DOCUMENTSTR* d = view->document;
  RECT pr{};
  viewGetLayoutEntryRect(d->mainText, page, &pr);
  RECT area{0, 0, pr.right - pr.left, pr.bottom - pr.top};
  RECT client{};
  if (view->window && view->dc && GetClientRect(view->window, &client) && viewSetupPageDC(nullptr, view, page, view->dc)) {
    POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
    if (gxDPtoLP(view->dc, corners, 2)) {
      const RECT shown{std::max(area.left, std::min(corners[0].x, corners[1].x)),
                       std::max(area.top, std::min(corners[0].y, corners[1].y)),
                       std::min(area.right, std::max(corners[0].x, corners[1].x)),
                       std::min(area.bottom, std::max(corners[0].y, corners[1].y))};
      if (shown.right > shown.left && shown.bottom > shown.top) area = shown;
    }
  }
  RECT r{(area.left + area.right - kStart) / 2, area.top + kBelowTop, 0, 0};
  r.right = r.left + kStart;
  r.bottom = r.top + kStart;
  return dlgFitRectInto(r, area);
}

// The pages' heading font: Arial at 10 points of the frame window's
// vertical resolution.
HFONT MakeHeadingFont() {
  int32_t dpi = 0;
  if (HDC dc = mnhWndFrame ? gxGetDC(mnhWndFrame) : nullptr) {
    dpi = gxGetDeviceCaps(dc, GX_LOGPIXELSY);
    gxReleaseDC(mnhWndFrame, dc);
  }
  if (dpi <= 0) dpi = kNoDeviceDpi;
  GXFONTSPEC spec{};
  spec.height = static_cast<uint16_t>(kHeadingPoints * dpi / 72);
  gxCopyString(spec.face, u"Arial", GX_FACE_UNITS);
  return gxCreateFont(nullptr, &spec);
}

bool Prepare(EFFECTWIZARDSTR& w) {
  DOCUMENTSTR* d = w.document;
  VIEWSTR* view = w.view;
  w.heading = MakeHeadingFont();
  if (!w.heading) return false;
  if (!d->mainText || !d->mainText->layout || d->mainText->entryCount <= 0) return false;
  w.page = std::clamp(view->currentPage, 0, d->mainText->entryCount - 1);
  int32_t installed = 0;
  const DOCFONTSTR* fonts = txtInstalledFonts(&installed);
  for (int32_t i = 0; fonts && i < installed; ++i) w.fonts.push_back(fonts[i].face);
  GXCHAR wanted[60] = {};
  gxLoadString(gxGetAppRes(), kDefaultFace, wanted, 60);
  for (size_t i = 0; i < w.fonts.size(); ++i)
    if (gxCompareStrings(w.fonts[i], wanted, TRUE) == 0) {
      w.font = static_cast<int32_t>(i);
      break;
    }
  if (!w.fonts.empty()) gxCopyString(w.face, w.fonts[static_cast<size_t>(w.font)], 60);
  gxCopyString(w.text, kSampleText, EWZ_TEXT_UNITS);
  w.rect = StartRect(view, w.page);
  if (const auto* table = static_cast<const DOCFONTSTR*>(d->fonts.entries))
    w.fontsBefore.assign(table, table + std::max(0, d->fonts.count));
  w.object = objCreateTextEffect(view, &w.rect, w.page);
  if (!w.object) return false;
  TEXTEFFECTSTR* e = w.object;
  // The object's own text becomes the wizard's.
  if (GXCHAR* own = gxCloneString(d->pools[0], w.text)) {
    vmFree(e->text);
    e->text = own;
  }
  w.hidden = gxLoadDialogData(gxGetAppRes(), OBJ_EFFECT_DIALOG, &w.hiddenCount);
  if (!w.hidden || w.hiddenCount < EDI_COUNT) return false;
  EFFECTDLGSTR& s = w.work;
  s.view = view;
  s.self = &s;
  s.document = d;
  s.object = e;
  s.page = w.page;
  s.copy = *e;
  s.copy.text = gxCloneString(d->pools[0], w.text);
  s.copy.envelope = nullptr;
  s.copy.envelopeCount = 0;
  s.copy.secondText = nullptr;
  s.copy.boundsCache = nullptr;
  s.description = &s.copy;
  if (!s.copy.text) return false;
  if (e->envelope && e->envelopeCount > 0) {
    s.copy.envelope = objCloneEnvelopes(d, e->envelope, e->envelopeCount);
    if (!s.copy.envelope) return false;
    s.copy.envelopeCount = e->envelopeCount;
  }
  s.frame = s.frameWork = e->border;
  std::copy(e->insets, e->insets + 4, s.insets);
  s.frameWidth = w.rect.right - w.rect.left;
  s.frameHeight = w.rect.bottom - w.rect.top;
  s.items = w.hidden;
  s.count = w.hiddenCount;
  s.modeList = w.hidden[EDI_MODE].entries;
  s.modeListCount = w.hidden[EDI_MODE].entryCount;
  s.currentPreset = -1;
  for (int32_t i = EDI_APPLY_FILL; i <= EDI_APPLY_SHADE; ++i) w.hidden[i].value = 1;
  ShareFace(w);
  w.points = PointsOf(e->size);
  s.shapes.reset(objBuildShapeGallery(EDC_SHAPES, &s, 8));
  s.styleGallery.reset(objBuildStyleGallery(EDC_STYLES, &s));
  if (!s.shapes || !s.styleGallery) return false;
  objEnableEffectControls(&s);
  objDedupeStylePresets(w.hidden, &s);
  return true;
}

// Finishing: the working settings into the new effect, which joins the
// page. 1 when it was placed.
int32_t Finish(EFFECTWIZARDSTR& w) {
  if (!w.object || !w.document) return 0;
  DOCUMENTSTR* d = w.document;
  TEXTEFFECTSTR* e = w.object;
  const EFFECTDLGSTR& s = w.work;
  // The face entered in the document's font table.
  DOCFONTSTR entry{};
  gxCopyString(entry.face, w.face, DOCFONT_FACE_UNITS);
  const int32_t index = entry.face[0] ? txtAddFont(d, &entry) : -1;
  if (index < 0 || index >= d->fonts.count) return 0;
  GXCHAR* text = mrgNamedToShortCodes(d, d->pools[0], e, w.text);
  if (!text) return 0;
  vmFree(e->text);
  e->text = text;
  e->font = static_cast<uint16_t>(index);
  e->size = static_cast<uint16_t>(w.points * 1200 / 72);
  e->style = s.copy.style;
  e->mode = s.copy.mode;
  e->alignment = s.copy.alignment;
  e->appearance = s.copy.appearance;
  e->backFill = s.copy.backFill;
  e->lineWidth = s.copy.lineWidth;
  e->lineColour = s.copy.lineColour;
  if (s.copy.envelope && s.copy.envelopeCount > 0) {
    GXENVELOPE* copy = objCloneEnvelopes(d, s.copy.envelope, s.copy.envelopeCount);
    if (!copy) return 0;
    vmFree(e->envelope);
    e->envelope = copy;
    e->envelopeCount = s.copy.envelopeCount;
    e->envelopeId = s.copy.envelopeId;
    e->legacyEffect = 0;
  }
  if (!objInsertTextEffect(w.view, e, w.page)) return 0;
  w.object = nullptr;  // the page has it now
  if (e->page >= 0) objRelayout(d, e, e->page, 1, 1, 1, 1);
  d->modified = 1;
  return 1;
}

// The item of a page that has this control, or null.
GXGENDIALOGSTR* ItemOf(EFFECTWIZARDSTR& w, int32_t control) {
  for (int32_t i = 0; w.items && i < w.count; ++i)
    if (w.items[i].control == control) return &w.items[i];
  return nullptr;
}

void ShowControls(EFFECTWIZARDSTR& w, const int32_t (&controls)[3], bool on) {
  for (const int32_t c : controls)
    if (GXGENDIALOGSTR* it = ItemOf(w, c)) it->flags = on ? it->flags & ~GXDLG_HIDDEN : it->flags | GXDLG_HIDDEN;
}

// A page is prepared: the wizard keeps its items and fills them.
void PreparePage(EFFECTWIZARDSTR& w, uint32_t id, WPARAM count, LPARAM items) {
  w.items = reinterpret_cast<GXGENDIALOGSTR*>(items);
  w.count = static_cast<int32_t>(count);
  w.shown = id;
  if (!w.items || w.count < EWI_COUNT) {
    w.items = nullptr;
    w.count = 0;
    return;
  }
  FillPage(w, id, w.items);
}

// A page shows: its headings in the heading font.
void ShowHeadings(EFFECTWIZARDSTR& w) {
  for (const int32_t c : {kFirstViewControls[0], kSecondViewControls[0]})
    if (GXGENDIALOGSTR* it = ItemOf(w, c)) gxDlgSetItemFont(it, w.heading);
}

// The chooser's picture on a page (the shape or appearance gallery), or the
// text page's preview.
LRESULT DrawPageItem(EFFECTWIZARDSTR& w, WPARAM wParam, LPARAM lParam) {
  const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
  if (!n || !n->dc) return 1;
  const int32_t item = static_cast<int32_t>(wParam);
  const bool focused = w.items && item == EWI_CHOOSER && gxGetGenDlgFocus(w.items) == w.items[item].control;
  if (w.shown == EWZ_SHAPE_PAGE && item == EWI_CHOOSER) DrawGallery(w.work.shapes.get(), n->dc, n->rect, focused);
  else if (w.shown == EWZ_STYLE_PAGE && item == EWI_CHOOSER)
    DrawGallery(w.work.styleGallery.get(), n->dc, n->rect, focused);
  else if (w.shown == EWZ_TEXT_PAGE && item == EWI_PREVIEW)
    objDrawEffectSample(w.hidden, n->dc, &n->rect, &w.work, EDI_FACE);
  return 1;
}

// A click in a page's chooser picks its entry.
LRESULT PointInChooser(EFFECTWIZARDSTR& w, GALLERYSTR* g, LPARAM lParam) {
  const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
  if (g && n && w.items && n->item == EWI_CHOOSER) {
    const GXGENDIALOGSTR& it = w.items[n->item];
    const RECT rc{0, 0, it.lower, it.upper};
    objGalleryClick(g, n->point, &rc);
  }
  return 1;
}

// The wizard's procedure: Next, Back and leaving a page, through the
// navigation step.
LRESULT WizardProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  const auto* page = reinterpret_cast<const GXWIZARDPAGE*>(wParam);
  switch (message) {
    case GXWIZ_MAYLEAVE:
      return dlgEffectWizardNavigate(window, page, nullptr, -1);
    case GXWIZ_NEXT:
      return dlgEffectWizardNavigate(window, page, reinterpret_cast<GXWIZARDNAV*>(lParam), 1);
    case GXWIZ_BACK:
      return dlgEffectWizardNavigate(window, page, reinterpret_cast<GXWIZARDNAV*>(lParam), 0);
    default:
      return 0;
  }
}

}  // namespace

LRESULT dlgEffectShapePageProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (!g_wizard) return 0;
  EFFECTWIZARDSTR& w = *g_wizard;
  switch (message) {
    case GXWIZ_PREPARE:
      PreparePage(w, EWZ_SHAPE_PAGE, wParam, lParam);
      return 1;
    case GXWIZ_SHOW:
      // The view's own controls, the headings.
      ShowControls(w, kFirstViewControls, w.shapeView == 0);
      ShowControls(w, kSecondViewControls, w.shapeView != 0);
      ShowHeadings(w);
      // The shape chooser takes the focus.
      if (w.items) gxSetGenDlgFocus(w.items, w.count, EDC_SHAPES);
      return 1;
    case WM_DRAWITEM:
      return DrawPageItem(w, wParam, lParam);
    case GXDLG_POINTER:
      return PointInChooser(w, w.work.shapes.get(), lParam);
    case WM_COMMAND: {
      const int32_t control = static_cast<int32_t>(wParam & 0xFFFF);
      if (control == EWC_FIRST_VIEW || control == EWC_SECOND_VIEW) {
        ShapeView(w, control == EWC_FIRST_VIEW ? 0 : 1);
        ShowControls(w, kFirstViewControls, w.shapeView == 0);
        ShowControls(w, kSecondViewControls, w.shapeView != 0);
      }
      return 1;
    }
    default:
      return 0;
  }
}

LRESULT dlgEffectStylePageProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (!g_wizard) return 0;
  EFFECTWIZARDSTR& w = *g_wizard;
  switch (message) {
    case GXWIZ_PREPARE:
      PreparePage(w, EWZ_STYLE_PAGE, wParam, lParam);
      return 1;
    case GXWIZ_SHOW:
      // What the chooser offers, as the apply checks stand now.
      objDedupeStylePresets(w.hidden, &w.work);
      ShowHeadings(w);
      // The appearance chooser takes the focus.
      if (w.items) gxSetGenDlgFocus(w.items, w.count, EDC_STYLES);
      return 1;
    case WM_DRAWITEM:
      return DrawPageItem(w, wParam, lParam);
    case GXDLG_POINTER:
      return PointInChooser(w, w.work.styleGallery.get(), lParam);
    case WM_COMMAND: {
      // Buttons 12 to 16 turn over what the appearance chooser offers
      // (text fill, outline, shadow, border, background), and the distinct
      // appearances are listed again.
      const int32_t control = static_cast<int32_t>(wParam & 0xFFFF);
      if (control >= EWC_FIRST_OFFER && control < EWC_FIRST_OFFER + 5) {
        GXGENDIALOGSTR& check = w.hidden[EDI_APPLY_FILL + control - EWC_FIRST_OFFER];
        check.value = check.value ? 0 : 1;
        objDedupeStylePresets(w.hidden, &w.work);
      }
      return 1;
    }
    default:
      return 0;
  }
}

LRESULT dlgEffectTextPageProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (!g_wizard) return 0;
  EFFECTWIZARDSTR& w = *g_wizard;
  switch (message) {
    case GXWIZ_PREPARE:
      PreparePage(w, EWZ_TEXT_PAGE, wParam, lParam);
      TakeTextPage(w);
      return 1;
    case GXWIZ_SHOW:
      ShowHeadings(w);
      return 1;
    case WM_DRAWITEM:
      return DrawPageItem(w, wParam, lParam);
    case GXDLG_ITEMCHANGED:
      // A new face lists its styles again; every change reaches the
      // working copy and the preview.
      if (static_cast<int32_t>(wParam) == EWI_FONT && w.items && w.items[EWI_FONT].text) {
        gxCopyString(w.face, w.items[EWI_FONT].text, 60);
        ListStyles(w, w.items[EWI_STYLE]);
      }
      TakeTextPage(w);
      return 1;
    case WM_COMMAND:
      if (static_cast<int32_t>(wParam & 0xFFFF) == EWC_FIELD && w.items) {
        const OBJFIELDCHOOSERSTR chooser{w.view, w.object};
        if (objInsertFieldIntoItem(w.view ? w.view->window : nullptr, &w.items[EWI_TEXT], &chooser)) TakeTextPage(w);
      }
      return 1;
    default:
      return 0;
  }
}

intptr_t dlgEffectWizardNavigate(HWND, const GXWIZARDPAGE* page, GXWIZARDNAV* nav, int32_t direction) {
  if (!g_wizard || !page) return 0;
  EFFECTWIZARDSTR& w = *g_wizard;
  if (direction < 0) {
    // Leaving the text page, either way, takes its settings first.
    if (page->id == EWZ_TEXT_PAGE) TakeTextPage(w);
    return 1;
  }
  if (!nav) return 0;
  const bool next = direction > 0;
  nav->finish = 0;
  switch (page->id) {
    case EWZ_SHAPE_PAGE:
      if (next && w.shapeView == 0) {
        ShapeView(w, 1);  // the second view; the page stays
        nav->page = EWZ_SHAPE_PAGE;
      } else if (next) {
        nav->page = EWZ_STYLE_PAGE;
      } else {
        ShapeView(w, 0);
        nav->page = EWZ_SHAPE_PAGE;
      }
      break;
    case EWZ_STYLE_PAGE:
      nav->page = next ? EWZ_TEXT_PAGE : EWZ_SHAPE_PAGE;
      if (!next) ShapeView(w, 1);  // back to the shapes chosen from
      break;
    case EWZ_TEXT_PAGE:
      nav->page = next ? EWZ_TEXT_PAGE : EWZ_STYLE_PAGE;
      nav->finish = next ? 1 : 0;
      break;
    default:
      return 0;
  }
  return reinterpret_cast<intptr_t>(nav);
}

int32_t dlgPrepareEffectWizard(VIEWSTR* view, EFFECTWIZARDSTR* state) {
  if (!view || !view->document || !state) return 0;
  state->view = view;
  state->document = view->document;
  return Prepare(*state) ? 1 : 0;
}

int32_t dlgFinishEffectWizard(VIEWSTR* view, EFFECTWIZARDSTR* state) {
  if (!view || !state || state->view != view) return 0;
  return Finish(*state);
}

RECT dlgFitRectInto(RECT r, const RECT& area) {
  const int32_t aw = area.right - area.left, ah = area.bottom - area.top;
  int32_t w = r.right - r.left, h = r.bottom - r.top;
  if (aw <= 0 || ah <= 0 || w <= 0 || h <= 0) return r;
  // Too large: smaller, keeping its proportions.
  if (w > aw || h > ah) {
    const double scale = std::min(static_cast<double>(aw) / w, static_cast<double>(ah) / h);
    w = std::max(1, static_cast<int32_t>(w * scale));
    h = std::max(1, static_cast<int32_t>(h * scale));
  }
  int32_t x = std::max(r.left, area.left), y = std::max(r.top, area.top);
  if (x + w > area.right) x = area.right - w;
  if (y + h > area.bottom) y = area.bottom - h;
  return RECT{x, y, x + w, y + h};
}

int32_t dlgTextEffectWizard(VIEWSTR* view) {
  if (!view || !view->document || g_wizard) return -1;
  auto wizard = std::make_unique<EFFECTWIZARDSTR>();
  EFFECTWIZARDSTR& w = *wizard;
  if (!dlgPrepareEffectWizard(view, &w)) return -1;
  static const GXWIZARDPAGE kPages[3] = {{EWZ_SHAPE_PAGE, 0, dlgEffectShapePageProc},
                                         {EWZ_STYLE_PAGE, 1, dlgEffectStylePageProc},
                                         {EWZ_TEXT_PAGE, 2, dlgEffectTextPageProc}};
  g_wizard = &w;
  const int32_t finished = gxWizard(gxGetAppRes(), kWizardData, view->window, kPages, 3, WizardProc);
  g_wizard = nullptr;
  w.items = nullptr;
  w.count = 0;
  if (finished != 1) return -1;
  return dlgFinishEffectWizard(view, &w) ? 1 : 0;
}
