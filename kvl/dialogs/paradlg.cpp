// The Paragraph dialog (see paradlg.h).
#include "dialogs/paradlg.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "dialogs/bulletdlg.h"
#include "dialogs/chardlg.h"
#include "dialogs/dlgitems.h"
#include "dialogs/tabsdlg.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/fmttables.h"
#include "store/fmttables.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "text/layout.h"
#include "text/parasel.h"

namespace {

constexpr uint16_t kMark16 = 0x8000;
constexpr uint8_t kMark8 = 255;
constexpr uint32_t kProductTitle = 900;
constexpr int32_t kUndoStyleEdit = 57;

using dlgitems::Indeterminate;
void SetMixed(GXGENDIALOGSTR* it) {
  it->flags |= DLG_ITEM_MIXED;
  it->value = -0x8000;
}
void SetValue(GXGENDIALOGSTR* it, int64_t v) {
  it->flags &= ~DLG_ITEM_MIXED;
  it->value = v;
}

struct FlagItem {
  int32_t item;
  uint16_t mask;
  int32_t shift;
  uint8_t mixed;
};
constexpr FlagItem kFlags[] = {{PDI_COLUMN_BREAK, 0x0010, 4, PFM_COLUMN_BREAK},
                               {PDI_PAGE_BREAK, 0x0040, 6, PFM_PAGE_BREAK},
                               {PDI_KEEP_NEXT, 0x0080, 7, PFM_KEEP_NEXT},
                               {PDI_KEEP_TOGETHER, 0x0100, 8, PFM_KEEP_TOGETHER},
                               {PDI_WIDOW, 0x0200, 9, PFM_WIDOW}};
constexpr int32_t kValueItems[6] = {PDI_LEFT, PDI_RIGHT, PDI_FIRST, PDI_BEFORE, PDI_AFTER, PDI_SPACING};

void FillItems(DOCUMENTSTR* d, const PARAFMTSTR& s, GXGENDIALOGSTR* it) {
  for (int32_t i = 0; i < 6; ++i) {
    if (static_cast<uint16_t>(s.values[i]) == kMark16) SetMixed(&it[kValueItems[i]]);
    else SetValue(&it[kValueItems[i]], s.values[i]);
  }
  if (s.style == kMark16) {
    SetMixed(&it[PDI_STYLE]);
  } else if (d->paraStyles.entries && s.style < d->paraStyles.count && it[PDI_STYLE].text) {
    const char16_t* name = d->paraStyles.entries[s.style].name;
    for (int32_t i = 0; i < it[PDI_STYLE].textSize - 1 && i < 24 && name[i]; ++i) it[PDI_STYLE].text[i] = name[i];
  }
  if (s.mixed & PFM_ALIGN) SetMixed(&it[PDI_ALIGN]);
  else SetValue(&it[PDI_ALIGN], (s.flags & PF_ALIGN_BITS) + 1);
  for (const FlagItem& f : kFlags) {
    if (s.mixed & f.mixed) SetMixed(&it[f.item]);
    else SetValue(&it[f.item], (s.flags & f.mask) >> f.shift);
  }
  if (s.value == kMark8) SetMixed(&it[PDI_LEVEL]);
  else SetValue(&it[PDI_LEVEL], s.value);
}

// A style's name (24 units, terminated unless all are used) against a
// typed name.
bool SameName(const char16_t* name, const char16_t* typed) {
  int32_t i = 0;
  for (; i < 24 && name[i]; ++i)
    if (name[i] != typed[i]) return false;
  return typed[i] == 0;
}

int16_t Read16(const GXGENDIALOGSTR& it) {
  if (Indeterminate(it)) return static_cast<int16_t>(kMark16);
  return static_cast<int16_t>(std::clamp<int64_t>(it.value, it.lower < it.upper ? it.lower : -0x7FFF,
                                                  it.lower < it.upper ? it.upper : 0x7FFF));
}

void ReadItems(DOCUMENTSTR* d, const GXGENDIALOGSTR* it, PARAFMTSTR* s) {
  const PARAFMTSTR was = *s;
  for (int32_t i = 0; i < 6; ++i) s->values[i] = Read16(it[kValueItems[i]]);
  // A style box the user left alone leaves the style as it is; a typed
  // name that is no style gives style 0.
  const GXGENDIALOGSTR& style = it[PDI_STYLE];
  if (Indeterminate(style) || !(style.flags & GXDLG_CHANGED) || !style.text) {
    s->style = kMark16;
  } else {
    int32_t found = 0;
    for (int32_t n = 0; d->paraStyles.entries && n < d->paraStyles.count; ++n) {
      const PARASTYLESTR& p = d->paraStyles.entries[n];
      if (p.flags & 0x2000) continue;
      if (SameName(p.name, style.text)) {
        found = n;
        break;
      }
    }
    s->style = static_cast<uint16_t>(found);
  }
  uint16_t flags = was.flags & ~(PF_ALIGN_BITS | 0x0010 | 0x0040 | 0x0080 | 0x0100 | 0x0200);
  uint8_t mixed = 0;
  if (Indeterminate(it[PDI_ALIGN])) mixed |= PFM_ALIGN;
  else flags |= static_cast<uint16_t>(std::clamp<int64_t>(it[PDI_ALIGN].value - 1, 0, 4));
  for (const FlagItem& f : kFlags) {
    if (Indeterminate(it[f.item])) mixed |= f.mixed;
    else if (it[f.item].value) flags |= f.mask;
  }
  s->flags = flags;
  // Hyphenation has no field in the flag word: its mark is kept.
  s->mixed = static_cast<uint8_t>(mixed | (was.mixed & 0x02));
  s->value = Indeterminate(it[PDI_LEVEL]) ? kMark8 : static_cast<uint8_t>(std::clamp<int64_t>(it[PDI_LEVEL].value, 0, 254));
}

// The text area of the view's story: its first layout entry's width and
// height inside its margins, and the left and right margins.
struct Area {
  int32_t width = 0x7FFF, leftInset = 0, rightInset = 0, rightEdge = 0x7FFF;
};
Area TextArea(VIEWSTR* view) {
  Area a;
  TEXTSTORESTR* s = view ? view->editStore : nullptr;
  if (!s || !s->layout || s->entryCount < 1) return a;
  const LAYOUTENTRYSTR& e = s->layout[0];
  a.width = e.right - e.left - e.marginLeft - e.marginRight;
  a.leftInset = e.marginLeft;
  a.rightInset = e.marginRight;
  a.rightEdge = e.right - e.left;
  return a;
}

// The OK check: the indents must leave room in the text area. The message
// id of the first fault, or 0.
uint32_t CheckIndents(const GXGENDIALOGSTR* it, const Area& a) {
  const bool left = !Indeterminate(it[PDI_LEFT]), right = !Indeterminate(it[PDI_RIGHT]);
  if (left && right && a.width - it[PDI_RIGHT].value < it[PDI_LEFT].value) return MSG_BAD_INDENTS;
  if (left && !Indeterminate(it[PDI_FIRST])) {
    const int64_t first = it[PDI_LEFT].value + it[PDI_FIRST].value;
    const int64_t rightEdge = a.width - (right ? it[PDI_RIGHT].value : 0);
    if (first < -a.leftInset || first > rightEdge) return MSG_BAD_FIRST_INDENT;
  }
  return 0;
}

// What the dialog's buttons reach while it runs.
struct ParagraphRun {
  HWND owner;
  DOCUMENTSTR* document;
  VIEWSTR* view;
  PARAFMTSTR* summary;
  DLGPARASTATE* state;
  GXGENDIALOGSTR* items;
  int32_t count;
  bool styleMode;
  bool undoBegun;
};

// The style named by an item's text (a style that is not deleted), -1
// for none.
int32_t NamedStyle(DOCUMENTSTR* d, const GXGENDIALOGSTR& it) {
  if (!it.text || !it.text[0] || Indeterminate(it)) return -1;
  for (int32_t n = 0; d->paraStyles.entries && n < d->paraStyles.count; ++n) {
    const PARASTYLESTR& p = d->paraStyles.entries[n];
    if (!(p.flags & STYLE_DELETED) && SameName(p.name, it.text)) return n;
  }
  return -1;
}

// Add/Change in style mode: the style named in the style box takes the
// format the items show (fields left indeterminate keep the current
// style's), its based-on and next styles from their boxes (an empty next
// box: the style itself). The first definition of a dialog begins its
// undo step. False when refused (the indents' check, no name) or when the
// style cannot be stored.
bool DefineStyle(ParagraphRun* r) {
  DOCUMENTSTR* d = r->document;
  GXGENDIALOGSTR* it = r->items;
  if (r->count <= PDI_NEXT_STYLE || !it[PDI_STYLE].text || !it[PDI_STYLE].text[0]) return false;
  if (const uint32_t fault = CheckIndents(it, TextArea(r->view))) {
    gxMessageBoxHelp(r->owner, GXMAKEINTRESOURCE(fault), GXMAKEINTRESOURCE(kProductTitle), 0x10, 0);
    return false;
  }
  const int32_t existing = NamedStyle(d, it[PDI_STYLE]);
  const int32_t current = existing >= 0 ? existing : 0;
  // Fields left indeterminate come from the style being changed, else
  // from style 0, else they are the plain defaults.
  PARAFMTSTR format{};
  format.values[PV_SPACING] = 100;
  if (d->paraStyles.entries && current < d->paraStyles.count &&
      d->paraStyles.entries[current].paraFormat < d->paraFormats.count)
    format = d->paraFormats.entries[d->paraStyles.entries[current].paraFormat];
  if (!r->undoBegun) {
    if (!r->view || !docBeginParaStyleUndo(r->view->editStore, r->view, kUndoStyleEdit)) return false;
    r->undoBegun = true;
  }
  PARAFMTSTR shown = format;
  ReadItems(d, it, &shown);
  for (int32_t i = 0; i < 6; ++i)
    if (static_cast<uint16_t>(shown.values[i]) != kMark16) format.values[i] = shown.values[i];
  constexpr uint16_t kFlagFields = PF_ALIGN_BITS | 0x0010 | 0x0040 | 0x0080 | 0x0100 | 0x0200;
  uint16_t keep = 0;
  if (shown.mixed & PFM_ALIGN) keep |= PF_ALIGN_BITS;
  for (const FlagItem& f : kFlags)
    if (shown.mixed & f.mixed) keep |= f.mask;
  format.flags = static_cast<uint16_t>((format.flags & (keep | ~kFlagFields)) | (shown.flags & kFlagFields & ~keep));
  if (shown.value != kMark8) format.value = shown.value;
  format.mixed = 0;
  PARASTYLESTR style{};
  for (int32_t i = 0; i < 24 && i < it[PDI_STYLE].textSize && it[PDI_STYLE].text[i]; ++i)
    style.name[i] = it[PDI_STYLE].text[i];
  const int32_t index = existing >= 0 ? existing : d->paraStyles.count;
  format.style = static_cast<uint16_t>(index);
  const int32_t formatIndex = docInternParaFormat(d, &format, -1);
  if (formatIndex < 0) return false;
  const int32_t base = NamedStyle(d, it[PDI_BASED_ON]);
  const int32_t next = NamedStyle(d, it[PDI_NEXT_STYLE]);
  style.baseStyle = static_cast<uint16_t>(base >= 0 ? base : 0);
  style.nextStyle = static_cast<uint16_t>(next >= 0 ? next : index);
  style.flags = 3;
  style.paraFormat = static_cast<uint16_t>(formatIndex);
  if (docStoreParaStyle(d, &style) < 0) return false;
  if (r->state) r->state->stylesChanged = 1;
  d->modified = 1;
  return true;
}

int32_t RunBulletsPage(HWND owner, DOCUMENTSTR* d, VIEWSTR* view, PARAFMTSTR* summary, DLGPARASTATE* state,
                       int32_t* moved);
int32_t RunTabsPage(HWND owner, DOCUMENTSTR* d, VIEWSTR* view, const PARAFMTSTR* summary, DLGPARASTATE* state);

constexpr uint32_t kPressed = 5;

// The Bullets button: the Bullets page on the dialog's state; the left
// indent shown moves by the change of the bullet's position. The Tabs
// button: the Tabs page; its list is the state's until the dialog closes.
LRESULT ParagraphProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COMMAND) return 0;
  const int32_t control = LOWORD(wParam);
  if (control == IDOK || control == IDCANCEL) return 1;
  if (HIWORD(wParam) != kPressed) return 0;
  auto* r = reinterpret_cast<ParagraphRun*>(lParam);
  if (!r || !r->items || !r->state) return 0;
  if (control == PDC_BULLETS) {
    int32_t moved = 0;
    if (RunBulletsPage(r->owner, r->document, r->view, r->summary, r->state, &moved) == 1 && moved) {
      GXGENDIALOGSTR& left = r->items[PDI_LEFT];
      if (!Indeterminate(left)) {
        left.value = std::clamp<int64_t>(left.value + moved, 0, 0x7FFF);
        left.flags |= GXDLG_CHANGED;
      }
    }
    return 1;
  }
  if (control == PDC_TABS) {
    RunTabsPage(r->owner, r->document, r->view, r->summary, r->state);
    return 1;
  }
  if (control == PDC_DEFINE_STYLES) {
    r->styleMode = true;
    return 1;
  }
  if (control == PDC_ADD_STYLE && r->styleMode) {
    DefineStyle(r);
    return 1;
  }
  return 0;
}

}  // namespace

int32_t dlgParagraph(HWND owner, DOCUMENTSTR* d, VIEWSTR* view, PARAFMTSTR* summary, DLGPARASTATE* state) {
  if (!d || !summary) return -1;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_PARAGRAPH, &count);
  if (!items) return -1;
  if (count < static_cast<int32_t>(DLG_PARAGRAPH_ITEMS)) {
    gxFreeDialogData(items, count);
    return -1;
  }
  FillItems(d, *summary, items);
  ParagraphRun run{owner, d, view, summary, state, items, count, state && state->page == DLG_PARA_PAGE_STYLES, false};
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), DLG_PARAGRAPH, owner, ParagraphProc, items, count,
                                    reinterpret_cast<intptr_t>(&run));
  int32_t result = 0;
  // Opened in style mode the dialog only defines styles (its OK is off).
  if (ok && !(state && state->page == DLG_PARA_PAGE_STYLES)) {
    // A dialog run from a script cannot stay open for a correction: a
    // refused one ends as cancelled, with its message shown.
    if (const uint32_t fault = CheckIndents(items, TextArea(view))) {
      gxMessageBoxHelp(owner, GXMAKEINTRESOURCE(fault), GXMAKEINTRESOURCE(kProductTitle), 0x10, 0);
    } else {
      ReadItems(d, items, summary);
      d->modified = 1;
      result = 1;
    }
  }
  // Styles defined count whether the dialog was confirmed or not.
  if (state && state->stylesChanged) {
    d->modified = 1;
    result |= 2;
  }
  gxFreeDialogData(items, count);
  return result;
}

namespace {

// The horizontal position a bullet puts the text at: 0 for none, for a
// mixed kind and for a mixed position.
int32_t BulletPosition(const BULLETSTR& b) {
  if (b.kind == 0 || b.kind == BULLET_NONE || b.value4 == kMark16) return 0;
  return static_cast<int16_t>(b.value4);
}

// The Bullets page: the dialog on the state's bullet, or the selection's;
// a confirmed bullet becomes the state's bullet change; *moved is the
// change of its position.
int32_t RunBulletsPage(HWND owner, DOCUMENTSTR* d, VIEWSTR* view, PARAFMTSTR* summary, DLGPARASTATE* state,
                       int32_t* moved) {
  BULLETSTR bullet{};
  if (state && state->bullet) bullet = *state->bullet;
  else if (!dlgSummarizeBullets(d, view, summary->bullet, &bullet)) return -1;
  const int32_t before = BulletPosition(bullet);
  if (dlgBullets(owner, d, view, &bullet) != 1) return 0;
  if (state) {
    if (!state->bullet) state->bullet = new (std::nothrow) BULLETSTR{};
    if (!state->bullet) return -1;
    *state->bullet = bullet;
  }
  *moved = BulletPosition(bullet) - before;
  d->modified = 1;
  return 1;
}

// The Tabs page: the Tabs dialog on the state's tab list, else the
// document's list of the summary (none when the paragraphs differ), with
// positions bounded by the view's text area; a confirmed list and its
// cleared positions become the state's.
int32_t RunTabsPage(HWND owner, DOCUMENTSTR* d, VIEWSTR* view, const PARAFMTSTR* summary, DLGPARASTATE* state) {
  const TABLISTSTR* list = state ? state->tabs : nullptr;
  const auto& tables = d->tabLists;
  if (!list && summary->tabList != kMark16 && tables.entries && summary->tabList < tables.count &&
      tables.entries[summary->tabList].count >= 0)
    list = &tables.entries[summary->tabList];
  const Area a = TextArea(view);
  int32_t* cleared = state ? state->clearedTabs : nullptr;
  TABLISTSTR* edited = dlgTabs(owner, view, list, &cleared, a.rightEdge, a.leftInset);
  if (!edited) return 0;
  if (!state) {
    dlgFreeTabList(edited);
    std::free(cleared);
    return 1;
  }
  dlgFreeTabList(state->tabs);
  state->tabs = edited;
  state->clearedTabs = cleared;
  d->modified = 1;
  return 1;
}

}  // namespace

int32_t dlgRunParagraphPage(HWND owner, DOCUMENTSTR* d, VIEWSTR* view, PARAFMTSTR* summary, int32_t page,
                            DLGPARASTATE* state) {
  if (!d || !summary) return -1;
  if (state) {
    state->view = view;
    state->page = page;
  }
  if (page == DLG_PARA_PAGE || page == DLG_PARA_PAGE_MIXED || page == DLG_PARA_PAGE_STYLES)
    return dlgParagraph(owner, d, view, summary, state);
  if (page == DLG_PARA_PAGE_BULLETS) {
    int32_t moved = 0;
    const int32_t r = RunBulletsPage(owner, d, view, summary, state, &moved);
    if (r == 1 && static_cast<uint16_t>(summary->values[PV_LEFT]) != kMark16)
      summary->values[PV_LEFT] = static_cast<int16_t>(std::clamp(summary->values[PV_LEFT] + moved, 0, 0x7FFF));
    return r;
  }
  if (page == DLG_PARA_PAGE_TABS) return RunTabsPage(owner, d, view, summary, state);
  return -1;
}

void dlgFreeParagraphState(DLGPARASTATE* state) {
  if (!state) return;
  delete state->bullet;
  dlgFreeTabList(state->tabs);
  std::free(state->clearedTabs);
  *state = DLGPARASTATE{};
}

int32_t dlgParagraphCommand(DOCUMENTSTR* d, VIEWSTR* view, TEXTSTORESTR*, int32_t page) {
  if (!d || !view) return 0;
  PARAFMTSTR summary;
  if (!txtGetSelectionParaFormat(d, view, &summary)) return 0;
  DLGPARASTATE state{};
  const int32_t r = dlgRunParagraphPage(view->window, d, view, &summary, page, &state);
  if (r < 0) {
    dlgFreeParagraphState(&state);
    return 0;
  }
  if (r & 1) txtApplyParaChangeToSelection(view, &summary, &state);
  docSealUndo();
  // Styles defined: every text follows them.
  if (r & 2) txtReformatDocument(d, view);
  dlgFreeParagraphState(&state);
  return 1;
}

int32_t dlgEditParaFormatDialog(HWND owner, DOCUMENTSTR* d, int32_t n) {
  if (!d || !d->paraFormats.entries || n < 0 || n >= d->paraFormats.count) return -1;
  PARAFMTSTR summary = d->paraFormats.entries[n];
  summary.mixed = 0;
  DLGPARASTATE state{};
  const int32_t r = dlgRunParagraphPage(owner, d, nullptr, &summary, DLG_PARA_PAGE, &state);
  int32_t index = -1;
  if (r > 0 && (r & 1)) index = txtApplyParaChange(d, &summary, n, -1, &state);
  dlgFreeParagraphState(&state);
  return index;
}
