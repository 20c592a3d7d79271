// The Paragraph dialog (see paradlg.h).
#include "dialogs/paradlg.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "dialogs/bulletdlg.h"
#include "dialogs/chardlg.h"
#include "dialogs/dlgitems.h"
#include "dialogs/borderdlg.h"
#include "dialogs/selparas.h"
#include "dialogs/tabsdlg.h"
#include "doc/document.h"
#include "doc/viewhooks.h"
#include "doc/fmtservices.h"
#include "doc/fmttables.h"
#include "doc/services.h"
#include "store/fmtcopy.h"
#include "text/fmttables.h"
#include "text/charsel.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "text/layout.h"
#include "text/parasel.h"
#include "text/textedit.h"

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

void dlgParaItemsToFormat(DOCUMENTSTR* d, const GXGENDIALOGSTR* it, PARAFMTSTR* s) {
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
  int32_t width = 0x7FFF, height = 0x7FFF, leftInset = 0, rightInset = 0, rightEdge = 0x7FFF;
};
Area TextArea(VIEWSTR* view) {
  Area a;
  TEXTSTORESTR* s = view ? view->editStore : nullptr;
  if (!s || !s->layout || s->entryCount < 1) return a;
  const LAYOUTENTRYSTR& e = s->layout[0];
  a.width = e.right - e.left - e.marginLeft - e.marginRight;
  a.height = e.bottom - e.top - e.marginTop - e.marginBottom;
  a.leftInset = e.marginLeft;
  a.rightInset = e.marginRight;
  a.rightEdge = e.right - e.left;
  return a;
}

// "The value must be between %s and %s".
constexpr uint32_t kValueRange = 2123;

// The bounds of the indents and spaces within the text area: the left
// indent from the left inset to the width, the right indent from the
// right inset to the width, the first-line indent the width either way,
// the spaces up to the height. Without a view the area is unbounded.
void SetBounds(GXGENDIALOGSTR* it, const Area& a) {
  const struct {
    int32_t item, lower, upper;
  } bounds[] = {{PDI_LEFT, -a.leftInset, a.width},
                {PDI_RIGHT, -a.rightInset, a.width},
                {PDI_FIRST, -a.width, a.width},
                {PDI_BEFORE, 0, a.height},
                {PDI_AFTER, 0, a.height}};
  for (const auto& b : bounds) {
    it[b.item].lower = std::clamp(b.lower, -0x7FFF, 0x7FFF);
    it[b.item].upper = std::clamp(b.upper, -0x7FFF, 0x7FFF);
  }
}

// The controls read with bounds checking: a determinate value outside
// its item's bounds is refused with the range message. False after the
// message.
bool BoundsAccepted(HWND owner, const GXGENDIALOGSTR* it) {
  for (int32_t i : {PDI_LEFT, PDI_RIGHT, PDI_FIRST, PDI_BEFORE, PDI_AFTER}) {
    if (Indeterminate(it[i]) || (it[i].value >= it[i].lower && it[i].value <= it[i].upper)) continue;
    dlgitems::RangeError(owner, kValueRange, it[i].lower, it[i].upper);
    return false;
  }
  return true;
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
  bool mixed;          // a mixed selection: no Define Styles, no Reload
  int32_t done;        // Cancel reads "&Done"
  char16_t name[24];   // the style being edited
  PARAFMTSTR loaded;   // what the items were last filled from
  DLGTABPAGESTR* tabPage;  // the embedded tab page (null without its items)
  std::vector<const PARASTYLESTR*> styles;  // the style boxes' list
};

DLGFACESTR g_face{};
// The page of the dialog shown last (1 indents and spacing, 2 tabs, 3 the
// style page), for the run of the program.
int64_t g_page = 1;

// The style, based-on and next-style boxes list the styles that are not
// deleted (made again whenever the items are filled).
void dlgListParaStyles(ParagraphRun* r) {
  r->styles.clear();
  const auto& t = r->document->paraStyles;
  for (int32_t n = 0; t.entries && n < t.count; ++n)
    if (!(t.entries[n].flags & STYLE_DELETED)) r->styles.push_back(&t.entries[n]);
  for (int32_t i : {PDI_STYLE, PDI_BASED_ON, PDI_NEXT_STYLE})
    if (i < r->count)
      dlgitems::SetList(&r->items[i], r->styles.data(), static_cast<int32_t>(r->styles.size()), sizeof(PARASTYLESTR*));
  g_face.listedStyles = static_cast<int32_t>(r->styles.size());
}

// The line-spacing list: its entries stand for these percentages.
constexpr int16_t kSpacings[5] = {100, 150, 200, 120, 80};

// The spacing box's list entry that a percentage selects; a value that is
// none of them leaves the choice as it was.
void ChooseSpacing(const GXGENDIALOGSTR& it) {
  if (Indeterminate(it)) return;
  for (int32_t n = 0; n < 5; ++n)
    if (it.value == kSpacings[n]) g_face.spacingChoice = n;
}

// Controls shown: the spacing box gets its list (texts from list 2046, the
// percentages as positions) and shows the entry of its value.
void FillSpacingList(GXGENDIALOGSTR* it) {
  it->entries = reinterpret_cast<const char16_t* const*>(kSpacings);
  it->entryCount = 5;
  it->entrySize = 2;
  int32_t n = 0;
  g_face.spacingTexts = gxLoadStringArray(gxGetAppRes(), MSG_SPACING_LIST, &n);
  g_face.spacingTextCount = g_face.spacingTexts ? n : 0;
  g_face.spacingChoice = -1;
  ChooseSpacing(*it);
}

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

const PARASTYLESTR* StyleAt(DOCUMENTSTR* d, int32_t index) {
  if (!d->paraStyles.entries || index < 0 || index >= d->paraStyles.count) return nullptr;
  return &d->paraStyles.entries[index];
}
const PARAFMTSTR* StyleFormat(DOCUMENTSTR* d, int32_t index) {
  const PARASTYLESTR* p = StyleAt(d, index);
  if (!p || p->paraFormat >= d->paraFormats.count) return nullptr;
  return &d->paraFormats.entries[p->paraFormat];
}

void SetText(GXGENDIALOGSTR* it, const char16_t* text) {
  if (!it->text || it->textSize <= 0) return;
  std::fill(it->text, it->text + it->textSize, u'\0');
  for (int32_t i = 0; text && i < 24 && text[i] && i < it->textSize - 1; ++i) it->text[i] = text[i];
  it->flags &= ~DLG_ITEM_MIXED;
}

void SetName(ParagraphRun* r, const char16_t* text) {
  std::fill(std::begin(r->name), std::end(r->name), u'\0');
  for (int32_t i = 0; text && i < 23 && text[i]; ++i) r->name[i] = text[i];
}

// The labels: a name that is no style shows "&Add", empties the next-style
// box and turns Reload off; a style shows "&Change" (Reload on but for a
// mixed selection). Delete is on for a style other than the default.
void dlgUpdateParaStyleButtons(ParagraphRun* r) {
  const int32_t index = NamedStyle(r->document, r->items[PDI_STYLE]);
  dlgitems::LoadText(index >= 0 ? MSG_CHANGE_LABEL : MSG_ADD_LABEL, g_face.addLabel, 16);
  if (index < 0 && r->count > PDI_NEXT_STYLE && r->styleMode) {
    SetText(&r->items[PDI_NEXT_STYLE], u"");
    SetMixed(&r->items[PDI_NEXT_STYLE]);
  }
  g_face.reloadEnabled = index >= 0 && !r->mixed;
  g_face.deleteEnabled = index > 0;
}

// The items filled from a format: the fields, and for a known style its
// based-on and next styles and its shortcut key. Every item counts as
// changed, so that what they show is what the dialog hands back.
void dlgParaFormatToItems(ParagraphRun* r, const PARAFMTSTR& format) {
  DOCUMENTSTR* d = r->document;
  GXGENDIALOGSTR* it = r->items;
  dlgListParaStyles(r);
  FillItems(d, format, it);
  if (format.style != kMark16) {
    const PARASTYLESTR* style = StyleAt(d, format.style);
    SetText(&it[PDI_STYLE], style ? style->name : u"");
    if (style && r->count > PDI_NEXT_STYLE) {
      const PARASTYLESTR* base = StyleAt(d, style->baseStyle == format.style ? 0 : style->baseStyle);
      SetText(&it[PDI_BASED_ON], base ? base->name : u"");
      const PARASTYLESTR* next = StyleAt(d, style->nextStyle);
      SetText(&it[PDI_NEXT_STYLE], next ? next->name : u"");
    }
    if (style && r->count > PDI_KEY_MOD2)
      docDecodeStyleKey(style->valueWord, &it[PDI_KEY], &it[PDI_KEY_MOD1], &it[PDI_KEY_MOD2]);
  }
  for (int32_t i = 0; i < r->count && i < 28; ++i) it[i].flags |= GXDLG_CHANGED;
  r->loaded = format;
}

// The state's page copies dropped (a style loaded brings its own).
void DropCopies(DLGPARASTATE* state) {
  if (!state) return;
  delete state->bullet;
  state->bullet = nullptr;
  delete state->border;
  state->border = nullptr;
  delete state->chars;
  state->chars = nullptr;
  dlgFreeTabList(state->tabs);
  state->tabs = nullptr;
  std::free(state->clearedTabs);
  state->clearedTabs = nullptr;
}

// The tab page filled from the state's tab copy, else from the document's
// list of the format's tab field (none when the paragraphs differ), with
// the state's cleared positions and the bounds of the view's text area.
void FillTabPage(ParagraphRun* r, const PARAFMTSTR& format) {
  if (r->count < PDI_TABS + static_cast<int32_t>(TDI_COUNT)) return;
  DOCUMENTSTR* d = r->document;
  const TABLISTSTR* list = r->state ? r->state->tabs : nullptr;
  const auto& tables = d->tabLists;
  if (!list && format.tabList != kMark16 && tables.entries && format.tabList < tables.count &&
      tables.entries[format.tabList].count >= 0)
    list = &tables.entries[format.tabList];
  const Area a = TextArea(r->view);
  if (DLGTABPAGESTR* page = dlgFillParaTabPage(r->tabPage, &r->items[PDI_TABS], r->owner, list,
                                                r->state ? r->state->clearedTabs : nullptr, a.rightEdge, a.leftInset))
    r->tabPage = page;
}

// The tab page read back into the state: its list replaces the state's
// tab copy, its cleared positions the state's. False when memory runs out.
bool ReadTabPage(ParagraphRun* r) {
  if (!r->tabPage || !r->state) return true;
  return dlgReadParaTabPage(r->tabPage, &r->state->tabs, &r->state->clearedTabs) == 1;
}

// A style's paragraph format into the items; false for a name that is no
// style.
bool LoadStyle(ParagraphRun* r, int32_t index) {
  const PARAFMTSTR* f = StyleFormat(r->document, index);
  if (!f) return false;
  PARAFMTSTR format = *f;
  format.style = static_cast<uint16_t>(index);
  format.mixed = 0;
  DropCopies(r->state);
  dlgParaFormatToItems(r, format);
  FillTabPage(r, format);
  SetName(r, r->items[PDI_STYLE].text);
  dlgUpdateParaStyleButtons(r);
  return true;
}

// The first style edit of a dialog begins its undo step (the paragraph
// and style tables as they were).
bool BeginStyleEdit(ParagraphRun* r) {
  if (r->undoBegun) return true;
  if (!r->view || !docBeginParaStyleUndo(r->view->editStore, r->view, kUndoStyleEdit)) return false;
  r->undoBegun = true;
  return true;
}

void StylesChanged(ParagraphRun* r) {
  if (r->state) r->state->stylesChanged = 1;
  r->document->modified = 1;
  dlgitems::SetDoneButton(nullptr, &g_face, &r->done);
}

// The style record and its format built from the items for the style
// named `given` (the first build of a dialog begins its undo step): false
// when a record cannot be interned.
bool dlgBuildParaStyle(ParagraphRun* r, const char16_t* given, PARASTYLESTR* out) {
  DOCUMENTSTR* d = r->document;
  GXGENDIALOGSTR* it = r->items;
  PARASTYLESTR& style = *out;
  style = PARASTYLESTR{};
  for (int32_t i = 0; i < 23 && given[i]; ++i) style.name[i] = given[i];
  const int32_t existing = docFindParaStyle(d, style.name);
  const int32_t current = existing >= 0 ? existing : 0;
  // Fields left indeterminate come from the style being changed, else
  // from style 0, else they are the plain defaults.
  PARAFMTSTR format{};
  format.values[PV_SPACING] = 100;
  if (const PARAFMTSTR* f = StyleFormat(d, current)) format = *f;
  if (!BeginStyleEdit(r)) return false;
  PARAFMTSTR shown = format;
  dlgParaItemsToFormat(d, it, &shown);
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
  // The copies of the sub-dialogs become the style's own records.
  if (DLGPARASTATE* state = r->state) {
    if (state->chars) {
      const int32_t chars = dlgApplyCharChange(d, state->chars, format.charFormat);
      if (chars < 0 || chars > 0x7FFF) return false;
      format.charFormat = static_cast<uint16_t>(chars);
    }
    if (state->bullet) {
      const int32_t bullet = docChangeBullet(d, format.bullet, state->bullet);
      if (bullet < 0 || bullet > 0xFFFF) return false;
      format.bullet = static_cast<uint16_t>(bullet);
    }
    if (state->tabs) {
      const int32_t tabs = dlgMergeTabList(d, format.tabList, state->tabs, state->clearedTabs);
      if (tabs < 0 || tabs > 0xFFFF) return false;
      format.tabList = static_cast<uint16_t>(tabs);
    }
    if (state->border) {
      const int32_t border = docApplyBorderChange(d, format.border, state->border);
      if (border < 0 || border > 0xFFFF) return false;
      format.border = static_cast<uint16_t>(border);
    }
  }
  const int32_t index = existing >= 0 ? existing : d->paraStyles.count;
  format.style = static_cast<uint16_t>(index);
  const int32_t formatIndex = docInternParaFormat(d, &format, -1);
  if (formatIndex < 0 || formatIndex > 0xFFFF) return false;
  const int32_t base = NamedStyle(d, it[PDI_BASED_ON]);
  const int32_t next = NamedStyle(d, it[PDI_NEXT_STYLE]);
  style.baseStyle = static_cast<uint16_t>(base >= 0 ? base : 0);
  style.nextStyle = static_cast<uint16_t>(next >= 0 ? next : index);
  if (r->count > PDI_KEY_MOD2) style.valueWord = docEncodeStyleKey(&it[PDI_KEY], &it[PDI_KEY_MOD1], &it[PDI_KEY_MOD2]);
  style.flags = 3;
  style.paraFormat = static_cast<uint16_t>(formatIndex);
  return true;
}

// Add/Change in style mode: the style named in the style box takes the
// format the items show (fields left indeterminate keep the current
// style's) with the copies the Font, Bullets and Tabs buttons made, its
// based-on and next styles from their boxes (an empty next box: the style
// itself) and its shortcut key. The first definition of a dialog begins
// its undo step. -1 when refused (the indents' check, no name) or when
// the style cannot be stored, else the style's index.
int32_t dlgDefineParaStyle(ParagraphRun* r) {
  DOCUMENTSTR* d = r->document;
  GXGENDIALOGSTR* it = r->items;
  const char16_t* given = r->name[0] ? r->name : it[PDI_STYLE].text;
  if (r->count <= PDI_NEXT_STYLE || !given || !given[0]) return -1;
  if (!BoundsAccepted(r->owner, it)) return -1;
  if (const uint32_t fault = CheckIndents(it, TextArea(r->view))) {
    gxMessageBoxHelp(r->owner, GXMAKEINTRESOURCE(fault), GXMAKEINTRESOURCE(kProductTitle), 0x10, 0);
    return -1;
  }
  // The tab page's stop typed but not set is set; its list is the
  // style's tab copy.
  if (!dlgCheckParaTabPage(r->tabPage) || !ReadTabPage(r)) return -1;
  PARASTYLESTR style{};
  if (!dlgBuildParaStyle(r, given, &style)) return -1;
  const int32_t stored = docStoreParaStyle(d, &style);
  if (stored < 0) return -1;
  StylesChanged(r);
  if (r->view) txtReformatDocument(d, r->view);
  return stored;
}

// Add/Change: the style defined, the box showing it, the style reloaded.
void AddStyle(ParagraphRun* r) {
  const int32_t index = dlgDefineParaStyle(r);
  if (index < 0) return;
  SetText(&r->items[PDI_STYLE], r->document->paraStyles.entries[index].name);
  LoadStyle(r, index);
}

// Before another style is chosen, or on OK: a style whose items, copies or
// based-on and next styles differ from what is stored (or a name that is
// no style yet) is offered for saving.
void dlgOfferParaStyleSave(ParagraphRun* r) {
  if (!r->styleMode || !r->name[0]) return;
  DOCUMENTSTR* d = r->document;
  const int32_t index = docFindParaStyle(d, r->name);
  if (index >= 0) {
    const PARASTYLESTR* stored = StyleAt(d, index);
    const DLGPARASTATE* state = r->state;
    const bool copies = (state && (state->chars || state->bullet || state->tabs || state->border)) ||
                        dlgParaTabPageTouched(r->tabPage);
    const int32_t base = NamedStyle(d, r->items[PDI_BASED_ON]);
    const int32_t next = NamedStyle(d, r->items[PDI_NEXT_STYLE]);
    const int32_t storedBase = stored->baseStyle == index ? 0 : stored->baseStyle;
    PARAFMTSTR shown = r->loaded;
    dlgParaItemsToFormat(d, r->items, &shown);
    bool same = !copies && (base < 0 ? 0 : base) == storedBase && (next < 0 ? index : next) == stored->nextStyle;
    for (int32_t i = 0; same && i < 6; ++i) same = shown.values[i] == r->loaded.values[i];
    same = same && shown.flags == r->loaded.flags && shown.value == r->loaded.value && shown.mixed == r->loaded.mixed;
    if (same) return;
  }
  if (gxMessageBoxHelp(r->owner, GXMAKEINTRESOURCE(MSG_SAVE_STYLE), GXMAKEINTRESOURCE(kProductTitle), 4, 0) == 6)
    dlgDefineParaStyle(r);
}

// Style mode: the style shown (a mixed one counts as style 0) fills what
// the items and the page copies leave mixed; its base goes to the based-on
// box; the title says so.
void dlgEnterParaStyleMode(ParagraphRun* r) {
  DOCUMENTSTR* d = r->document;
  r->styleMode = true;
  // Stops already edited on the tab page become the state's tab copy, so
  // that the page shows them again once it is refilled for the style.
  if (dlgParaTabPageTouched(r->tabPage)) ReadTabPage(r);
  PARAFMTSTR s = r->loaded;
  dlgParaItemsToFormat(d, r->items, &s);
  int32_t index = NamedStyle(d, r->items[PDI_STYLE]);
  if (index < 0) index = 0;
  if (const PARAFMTSTR* f = StyleFormat(d, index)) {
    docResolveMixedParaFormat(&s, f);
    s.mixed = 0;
    if (DLGPARASTATE* state = r->state) {
      if (state->chars && f->charFormat < d->charFormats.count)
        docResolveMixedCharFormat(state->chars, &d->charFormats.entries[f->charFormat]);
      if (state->bullet && d->bullets.entries && f->bullet < d->bullets.count)
        docResolveMixedBullet(state->bullet, &d->bullets.entries[f->bullet]);
      if (state->tabs && d->tabLists.entries && f->tabList < d->tabLists.count)
        state->tabs->defaultDistance = d->tabLists.entries[f->tabList].defaultDistance;
      if (state->border && d->paraBorders.entries && f->border < d->paraBorders.count) {
        // The border copy takes the style's lines, distances and shade.
        const BORDERSTR& b = d->paraBorders.entries[f->border];
        state->border->outline = b.outline;
        std::copy(std::begin(b.sides), std::end(b.sides), state->border->sides);
        std::copy(std::begin(b.distances), std::end(b.distances), state->border->distances);
        state->border->shade = b.shade;
      }
    }
  }
  s.style = static_cast<uint16_t>(index);
  dlgParaFormatToItems(r, s);
  FillTabPage(r, s);
  r->items[PDI_BASED_ON].flags &= ~DLG_ITEM_MIXED;
  SetName(r, r->items[PDI_STYLE].text);
  dlgitems::SetTitle(nullptr, &g_face, MSG_DEFINE_PARA_STYLE);
  dlgUpdateParaStyleButtons(r);
}

// "Delete paragraph style '%s'?" with the style's name.
bool ConfirmDelete(ParagraphRun* r, const char16_t* name) {
  char16_t pattern[128] = {};
  dlgitems::LoadText(MSG_DELETE_PARA_STYLE, pattern, 128);
  std::u16string text;
  for (int32_t i = 0; pattern[i]; ++i) {
    if (pattern[i] == u'%' && pattern[i + 1] == u's') {
      for (int32_t k = 0; k < 24 && name[k]; ++k) text += name[k];
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return gxMessageBoxHelp(r->owner, text.c_str(), GXMAKEINTRESOURCE(MSG_DELETE_STYLE_TITLE), 1, 0) == 1;
}

// Delete: the named style (never the default one) after the question; its
// users go to its heir, which the box then shows.
void dlgDeleteParaStyle(ParagraphRun* r) {
  DOCUMENTSTR* d = r->document;
  const int32_t index = NamedStyle(d, r->items[PDI_STYLE]);
  if (index <= 0) return;
  char16_t name[24] = {};
  std::copy(std::begin(d->paraStyles.entries[index].name), std::end(d->paraStyles.entries[index].name), name);
  if (!ConfirmDelete(r, name) || !BeginStyleEdit(r)) return;
  const int32_t heir = dlgRemoveParaStyle(d, index);
  if (heir < 0) return;
  StylesChanged(r);
  if (r->view) txtReformatDocument(d, r->view);
  SetText(&r->items[PDI_STYLE], d->paraStyles.entries[heir].name);
  LoadStyle(r, heir);
}

// Rename: the style-name dialog on the current name; the style takes the
// name typed there.
void RenameStyle(ParagraphRun* r) {
  DOCUMENTSTR* d = r->document;
  const int32_t index = NamedStyle(d, r->items[PDI_STYLE]);
  if (index < 0) return;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_STYLE_NAME, &count);
  if (!items) return;
  if (count >= 1) SetText(&items[0], d->paraStyles.entries[index].name);
  if (count >= 1 && gxGenDialogBox(gxGetAppRes(), DLG_STYLE_NAME, r->owner, nullptr, items, count, 0) &&
      items[0].text && items[0].text[0] && BeginStyleEdit(r) && dlgRenameParaStyle(d, index, items[0].text)) {
    StylesChanged(r);
    SetText(&r->items[PDI_STYLE], d->paraStyles.entries[index].name);
    LoadStyle(r, index);
  }
  gxFreeDialogData(items, count);
}

// The style box: a name that is a style counts as chosen (the style being
// edited is offered for saving, then the chosen one's format is loaded);
// any other text is the name of a style to be.
void StyleBoxChanged(ParagraphRun* r) {
  const int32_t index = NamedStyle(r->document, r->items[PDI_STYLE]);
  if (index >= 0) {
    dlgOfferParaStyleSave(r);
    LoadStyle(r, index);
  }
  SetName(r, r->items[PDI_STYLE].text);
  dlgUpdateParaStyleButtons(r);
}

// The Font button: the Character dialog on the state's character change,
// else on one that changes nothing (mixed paragraphs), the paragraphs'
// default character format, or the selection's characters when the
// paragraphs' defaults differ. A confirmed result is kept in the state.
void RunFontPage(ParagraphRun* r) {
  DOCUMENTSTR* d = r->document;
  CHARFMTSTR chars{};
  if (r->state && r->state->chars) {
    chars = *r->state->chars;
  } else if (r->mixed) {
    txtInitCharFormatMask(&chars);
  } else if (r->summary->charFormat != kMark16 && r->summary->charFormat < d->charFormats.count) {
    chars = d->charFormats.entries[r->summary->charFormat];
    chars.mixed = 0;
  } else if (r->view) {
    FMTSUMMARYSTR s;
    txtGetSelectionCharFormat(d, r->view, &s);
    chars = s.chars;
  } else {
    txtInitCharFormatMask(&chars);
  }
  const int32_t result = dlgCharacter(r->owner, d, r->view, &chars, DLG_CHAR_NO_DEFINE | (r->mixed ? DLG_CHAR_MIXED : 0));
  if (result >= 0 && (result & 2)) StylesChanged(r);
  if (result < 0 || !(result & 1) || !r->state) return;
  if (!r->state->chars) r->state->chars = new (std::nothrow) CHARFMTSTR{};
  if (r->state->chars) *r->state->chars = chars;
}

int32_t RunBulletsPage(HWND owner, DOCUMENTSTR* d, VIEWSTR* view, PARAFMTSTR* summary, DLGPARASTATE* state,
                       int32_t* moved);
int32_t RunTabsPage(HWND owner, DOCUMENTSTR* d, VIEWSTR* view, const PARAFMTSTR* summary, DLGPARASTATE* state);
int32_t RunBorderPage(HWND owner, DOCUMENTSTR* d, VIEWSTR* view, const PARAFMTSTR* summary, int32_t page,
                      DLGPARASTATE* state);

constexpr uint32_t kPressed = 5;

LRESULT dlgParagraphProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == GXDLG_ITEMCHANGED) {
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    auto* r = n ? reinterpret_cast<ParagraphRun*>(n->state) : nullptr;
    if (!r || !r->items) return 0;
    const int32_t item = static_cast<int32_t>(wParam);
    if (item >= PDI_TABS && item < PDI_TABS + static_cast<int32_t>(TDI_COUNT)) return dlgParaTabPageChanged(r->tabPage, item - PDI_TABS);
    if (static_cast<int32_t>(wParam) == PDI_SPACING) {
      ChooseSpacing(r->items[PDI_SPACING]);
    } else if (static_cast<int32_t>(wParam) == PDI_STYLE) {
      StyleBoxChanged(r);
    } else if (static_cast<int32_t>(wParam) == PDI_KEY && r->count > PDI_KEY_MOD2) {
      // A letter always takes the first modifier.
      GXGENDIALOGSTR* it = r->items;
      if (it[PDI_KEY].value >= 1 && it[PDI_KEY].value <= 26) {
        SetValue(&it[PDI_KEY_MOD1], 1);
        it[PDI_KEY_MOD1].flags |= GXDLG_DISABLED | GXDLG_CHANGED;
      } else {
        it[PDI_KEY_MOD1].flags &= ~GXDLG_DISABLED;
      }
    }
    return 0;
  }
  if (message != WM_COMMAND) return 0;
  const int32_t control = LOWORD(wParam);
  if (control == IDOK || control == IDCANCEL) return 1;
  if (HIWORD(wParam) != kPressed) return 0;
  auto* r = reinterpret_cast<ParagraphRun*>(lParam);
  if (!r || !r->items || !r->state) return 0;
  switch (control) {
    case PDC_BULLETS: {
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
    case PDC_TABS:
      // The Tabs dialog starts from what the page shows and the page then
      // shows what it confirmed.
      if (!ReadTabPage(r)) return 1;
      if (RunTabsPage(r->owner, r->document, r->view, r->summary, r->state) == 1) FillTabPage(r, *r->summary);
      return 1;
    case PDC_TAB_SET:
    case PDC_TAB_CLEAR:
    case PDC_TAB_RESTORE:
    case PDC_TAB_CLEAR_ALL:
      return dlgParaTabPageCommand(r->tabPage, control - PDC_TAB_SET + TDC_SET);
    case PDC_BORDERS:
    case PDC_SHADES:
      RunBorderPage(r->owner, r->document, r->view, r->summary,
                    control == PDC_BORDERS ? DLG_PARA_PAGE_BORDERS : DLG_PARA_PAGE_SHADES, r->state);
      return 1;
    case PDC_FONT:
      RunFontPage(r);
      return 1;
    case PDC_DEFINE_STYLES:
      if (!r->mixed && !r->styleMode && r->count > PDI_NEXT_STYLE) dlgEnterParaStyleMode(r);
      return 1;
    case PDC_RELOAD_STYLE:
      if (!r->mixed) LoadStyle(r, NamedStyle(r->document, r->items[PDI_STYLE]));
      return 1;
    case PDC_ADD_STYLE:
      if (r->styleMode) AddStyle(r);
      return 1;
    case PDC_DELETE_STYLE:
      if (r->styleMode) dlgDeleteParaStyle(r);
      return 1;
    case PDC_RENAME_STYLE:
      if (r->styleMode) RenameStyle(r);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

const DLGFACESTR* dlgParagraphFace() { return &g_face; }

int32_t dlgParagraph(HWND owner, DOCUMENTSTR* d, VIEWSTR* view, PARAFMTSTR* summary, DLGPARASTATE* state) {
  if (!d || !summary) return -1;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_PARAGRAPH, &count);
  if (!items) return -1;
  if (count < static_cast<int32_t>(DLG_PARAGRAPH_ITEMS)) {
    gxFreeDialogData(items, count);
    return -1;
  }
  g_face = DLGFACESTR{};
  const int32_t page = state ? state->page : DLG_PARA_PAGE;
  ParagraphRun run{owner, d, view, summary, state, items, count, false, false, page == DLG_PARA_PAGE_MIXED, 0, {}, *summary,
                   nullptr, {}};
  SetBounds(items, TextArea(view));
  dlgListParaStyles(&run);
  FillItems(d, *summary, items);
  FillTabPage(&run, *summary);
  if (summary->style != kMark16 && count > PDI_KEY_MOD2) {
    // The style's based-on and next styles and its key, as loading shows them.
    dlgParaFormatToItems(&run, *summary);
    for (int32_t i = 0; i < count && i < 28; ++i) items[i].flags &= ~GXDLG_CHANGED;
  }
  SetName(&run, Indeterminate(items[PDI_STYLE]) ? nullptr : items[PDI_STYLE].text);
  if (page == DLG_PARA_PAGE_STYLES && count > PDI_NEXT_STYLE) dlgEnterParaStyleMode(&run);
  dlgUpdateParaStyleButtons(&run);
  FillSpacingList(&items[PDI_SPACING]);
  if (count > PDI_PAGE) {
    // The page shown last; the style page only in style mode.
    items[PDI_PAGE].value = g_page == 3 && !run.styleMode ? 1 : g_page;
    g_face.page = static_cast<int32_t>(items[PDI_PAGE].value);
  }
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), DLG_PARAGRAPH, owner, dlgParagraphProc, items, count,
                                    reinterpret_cast<intptr_t>(&run));
  if (count > PDI_PAGE) {
    const int64_t shown = std::clamp<int64_t>(items[PDI_PAGE].value, 1, 3);
    g_page = shown == 3 && !run.styleMode ? 1 : shown;
  }
  g_face.spacingTexts = nullptr;
  int32_t result = 0;
  // Opened in style mode the dialog only defines styles (its OK is off).
  if (ok && page != DLG_PARA_PAGE_STYLES) {
    // A dialog run from a script cannot stay open for a correction: a
    // refused one ends as cancelled, with its message shown.
    const uint32_t fault = BoundsAccepted(owner, items) ? CheckIndents(items, TextArea(view)) : kValueRange;
    if (fault && fault != kValueRange) {
      gxMessageBoxHelp(owner, GXMAKEINTRESOURCE(fault), GXMAKEINTRESOURCE(kProductTitle), 0x10, 0);
    } else if (!fault && dlgCheckParaTabPage(run.tabPage)) {
      // The tab page's stop typed but not set is set without asking; a
      // value it refuses keeps everything as it was.
      dlgOfferParaStyleSave(&run);
      if (ReadTabPage(&run)) {
        dlgParaItemsToFormat(d, items, summary);
        d->modified = 1;
        result = 1;
      }
    }
  }
  // Styles defined count whether the dialog was confirmed or not.
  if (state && state->stylesChanged) {
    d->modified = 1;
    result |= 2;
  }
  dlgFreeParaTabPage(run.tabPage);
  for (int32_t i : {PDI_STYLE, PDI_BASED_ON, PDI_NEXT_STYLE})
    if (i < count) dlgitems::SetList(&items[i], nullptr, 0, 0);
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
  else if (state && state->page == DLG_PARA_PAGE_MIXED) docSetBulletMixed(&bullet);  // nothing of it is known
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

// The Borders and Shades pages: the paragraph border dialog, or the
// Shades dialog on the border's shade, on the state's border (else the
// selection's); a confirmed border becomes the state's border change.
int32_t RunBorderPage(HWND owner, DOCUMENTSTR* d, VIEWSTR* view, const PARAFMTSTR* summary, int32_t page,
                      DLGPARASTATE* state) {
  BORDERSTR border{};
  if (state && state->border) border = *state->border;
  else if (!dlgSummarizeBorders(d, view, state && state->page == DLG_PARA_PAGE_MIXED,
                                summary->border, &border))
    return -1;
  const int32_t ok = page == DLG_PARA_PAGE_BORDERS ? dlgParaBorders(owner, d, &border)
                                                   : dlgShades(d, owner, 0, &border.shade, nullptr, 0);
  if (ok != 1) return 0;
  if (state) {
    if (!state->border) state->border = new (std::nothrow) BORDERSTR{};
    if (!state->border) return -1;
    *state->border = border;
  }
  d->modified = 1;
  return 1;
}

}  // namespace

int32_t dlgSummarizeBorders(DOCUMENTSTR* d, VIEWSTR* view, int32_t mixedSelection, uint16_t field,
                            BORDERSTR* summary) {
  if (!d || !summary) return 0;
  const auto own = [d](uint16_t index, BORDERSTR* out) {
    if (!d->paraBorders.entries || index >= d->paraBorders.count) return false;
    *out = d->paraBorders.entries[index];
    out->flags &= 0x7F;
    return true;
  };
  if (field != kMark16) return own(field, summary) ? 1 : 0;
  if (mixedSelection || !view) {
    docSetBorderMixed(summary);
    return 1;
  }
  // Every paragraph of the selection, or of every cell of a cell
  // selection, folded into one record; fields that differ are mixed.
  bool first = true;
  dlgForEachSelectedParaFormat(d, view, [&](const PARAFMTSTR& f) {
    BORDERSTR one{};
    if (!own(f.border, &one)) return;
    if (first) *summary = one;
    else docMergeBorder(&one, summary);
    first = false;
  });
  if (first) docSetBorderMixed(summary);
  return 1;
}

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
  if (page == DLG_PARA_PAGE_BORDERS || page == DLG_PARA_PAGE_SHADES)
    return RunBorderPage(owner, d, view, summary, page, state);
  return page > DLG_PARA_PAGE_STYLES ? 0 : -1;
}

void dlgFreeParagraphState(DLGPARASTATE* state) {
  if (!state) return;
  delete state->bullet;
  delete state->border;
  delete state->chars;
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
  if (r & 2) {
    // Styles defined: every text follows them, the strips' style boxes
    // list them and the view is painted again.
    txtReformatDocument(d, view);
    winRefillStyleBoxes(d);
    if (view->window) InvalidateRect(view->window, nullptr, 1);
  }
  txtQueueCharStripUpdate(view);
  txtQueueParaStripUpdate(view);
  dlgFreeParagraphState(&state);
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
  std::vector<const PARASTYLESTR*> styles;  // the style box's list
};

// The chooser's style box lists the styles that are not deleted.
void ListChooserStyles(ChooserRun* r) {
  r->styles.clear();
  const auto& t = r->document->paraStyles;
  for (int32_t n = 0; t.entries && n < t.count; ++n)
    if (!(t.entries[n].flags & STYLE_DELETED)) r->styles.push_back(&t.entries[n]);
  dlgitems::SetList(&r->items[0], r->styles.data(), static_cast<int32_t>(r->styles.size()), sizeof(PARASTYLESTR*));
  r->face.listedStyles = static_cast<int32_t>(r->styles.size());
}

// Define: the Paragraph dialog in style mode on a summary that changes
// nothing but the style named in the box (0 when none); when styles
// changed, the box shows the summary's style.
LRESULT ChooserProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COMMAND) return 0;
  const int32_t control = LOWORD(wParam);
  if (control == IDOK || control == IDCANCEL) return 1;
  auto* r = reinterpret_cast<ChooserRun*>(lParam);
  if (HIWORD(wParam) != kPressed || control != PSC_DEFINE || !r || !r->items) return 0;
  DOCUMENTSTR* d = r->document;
  PARAFMTSTR summary;
  txtInitParaFormatMask(&summary);
  const int32_t named = NamedStyle(d, r->items[0]);
  summary.style = static_cast<uint16_t>(named >= 0 ? named : 0);
  DLGPARASTATE state{};
  const int32_t result = dlgRunParagraphPage(r->owner, d, r->view, &summary, DLG_PARA_PAGE_STYLES, &state);
  dlgFreeParagraphState(&state);
  if (result >= 0 && (result & 2)) {
    r->changed = true;
    dlgitems::SetDoneButton(dialog, &r->face, &r->done);
    const PARASTYLESTR* style = StyleAt(d, summary.style);
    if (style && !(style->flags & STYLE_DELETED)) SetText(&r->items[0], style->name);
    ListChooserStyles(r);
  }
  return 1;
}

}  // namespace

int32_t dlgParaStyles(HWND owner, DOCUMENTSTR* d, VIEWSTR* view, int32_t* style) {
  if (!d || !style) return -1;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_PARA_STYLES, &count);
  if (!items) return -1;
  if (count < 1 || !items[0].text) {
    gxFreeDialogData(items, count);
    return -1;
  }
  if (static_cast<uint32_t>(*style) == kMark16) SetMixed(&items[0]);
  else if (const PARASTYLESTR* p = StyleAt(d, *style); p && !(p->flags & STYLE_DELETED)) SetText(&items[0], p->name);
  ChooserRun run{owner, d, view, items, 0, false, {}, {}};
  ListChooserStyles(&run);
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), DLG_PARA_STYLES, owner, ChooserProc, items, count,
                                    reinterpret_cast<intptr_t>(&run));
  int32_t result = 0;
  if (ok) {
    const int32_t index = NamedStyle(d, items[0]);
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
  gxFreeDialogData(items, count);
  return result;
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
