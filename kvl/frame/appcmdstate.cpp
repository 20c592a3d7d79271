// Command state of menus and pages: the context built from a view, the
// rules that enable, check, hide and name each command in a menu and in a
// page, and the design list of the Designs menu.
#include <cstdio>
#include <cstring>
#include <string>

#include "appcfg.h"
#include "frame/frameservices.h"
#include "appframe.h"
#include "apppending.h"
#include "data/plcommands.h"
#include "designs/designs.h"
#include "doc/designfile.h"
#include "doc/designrows.h"
#include "doc/pages.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/view.h"
#include "gxmemman/path.h"
#include "gxwin/frameui.h"
#include "gxwin/menustate.h"
#include "kvos/utf.h"
#include "printing/printing.h"
#include "stocks/board.h"
#include "stocks/layoutgeom.h"
#include "windows/framemode.h"
#include "stocks/templatemru.h"
#include "windows/board.h"
#include "windows/doccommands.h"
#include "windows/docframe.h"
#include "windows/docwin.h"
#include "windows/viewmenu.h"

namespace {

// Command 167 (264 on pages) compares the block's design count with this: a block with 79 designs
// can still take one, a block with 80 cannot.
constexpr int32_t kMaxDesigns = 80;
constexpr int32_t kPictureType = 3;
// Formats for the current zoom, the zoom-in level and the zoom-out level, in that order.
// app::PrepareMenu fills them on its first run with a view; appMenuItemState reads them without
// checking, so until then the texts of 144 to 146 come out empty.
char16_t g_zoomText[3][33];
bool g_zoomTextsLoaded = false;

// Folds just the ASCII letters A to Z, so "Dark" equals "dark" ('D' is 68, plus 32 gives 100, 'd')
// while accented letters must match exactly. Neither pointer may be null.
bool SameNoCase(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    char16_t x = *a >= u'A' && *a <= u'Z' ? static_cast<char16_t>(*a + 32) : *a;
    char16_t y = *b >= u'A' && *b <= u'Z' ? static_cast<char16_t>(*b + 32) : *b;
    if (x != y) return false;
    if (!x) return true;
  }
}

// Cuts the value to fit and terminates it: "Design" with a capacity of 5 becomes "Desi". A null
// buffer or a capacity of zero or less is ignored, so page rules can call this without testing
// their arguments.
void SetText(char16_t* text, int32_t capacity, const std::u16string& value) {
  if (!text || capacity <= 0) return;
  const size_t n = std::min<size_t>(value.size(), static_cast<size_t>(capacity - 1));
  std::memcpy(text, value.data(), n * sizeof(char16_t));
  text[n] = 0;
}

// Gives a reference such as "##1718" in place of the string itself. The page rules mostly hand out
// these references, where the menu rules load the text with LoadStr.
std::u16string StringRef(uint32_t id) { return u"##" + kvos::ToUtf16(std::to_string(id)); }

std::u16string LoadStr(uint32_t id) {
  char16_t b[257] = {0};
  gxLoadString(gxGetAppRes(), id, b, 257);
  return b;
}

// A "%d" format of the string table with one number.
std::u16string FormatNumber(const char16_t* format, int32_t n) {
  std::string f = kvos::ToUtf8(format);
  // Only the one "%d" and "%%" are taken from the resource text.
  std::string out;
  // Walking the UTF-8 bytes one at a time is sound because '%' cannot occur inside a multi-byte
  // sequence. With n = 150, "%d%%" becomes "150%"; a lone '%' at the very end is copied as it is.
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '%' && i + 1 < f.size()) {
      if (f[i + 1] == 'd') out += std::to_string(n);
      else if (f[i + 1] == '%') out += '%';
      // Steps over the second character of the pair, so "%%d" yields "%d" and not a number. A pair
      // with any other letter is dropped whole.
      ++i;
      continue;
    }
    out += f[i];
  }
  return kvos::ToUtf16(out);
}

// Program option bits the rules read: the designer-wide display word the
// view commands toggle (clip to label 0x4, blend background 0x40000,
// Preview Mode 0x400000), and the serial-field mask 0x100000, which the
// toggle keeps in its setting "ShowSeqFieldMask".
constexpr uint32_t kSerialFieldMasks = 0x100000;
bool OptionBit(uint32_t bit) {
  if (bit == kSerialFieldMasks) return gxGetCfgInt(appSettingsKey, u"ShowSeqFieldMask", 0) != 0;
  return (stkBoardDisplayFlags & bit) != 0;
}

// The side of the design row that the view shows; a view side other than 1 counts as side 0. The
// result is null without a view or a design row, so callers must test it.
const LABELSIDESTR* Side(const COMMANDCTXSTR* c) {
  if (!c->designRow || !c->menuState.view) return nullptr;
  const int32_t side = c->menuState.view->side == 1 ? 1 : 0;
  return &c->designRow->sides[side];
}

// Returns the flag bits themselves, not a yes or no: command 159 accepts either bit, while the
// page rule of 3794 tests the picture bit alone.
uint16_t SideBackground(const COMMANDCTXSTR* c) {
  const LABELSIDESTR* s = Side(c);
  return s ? static_cast<uint16_t>(s->flags & (MFSIDE_PICTURE | MFSIDE_FILL)) : 0;
}

bool SideBackgroundEditable(const COMMANDCTXSTR* c) {
  const LABELSIDESTR* s = Side(c);
  return s && (s->flags & MFSIDE_PICTURE) && !(s->placement & 0x20) && s->library == 0;
}

// A true result also proves that the layout set and the view exist. The rule of 168 relies on this
// when it reads the view's layout and block after the && operator.
bool HasAdaptiveDesign(const COMMANDCTXSTR* c) {
  VIEWSTR* v = c->menuState.view;
  return c->layoutSet && v && mfBlockDesign(c->layoutSet, v->layout, v->block) != nullptr;
}

// A missing block counts as zero designs, which fails the "more than one" test of 166 but passes
// the "below the maximum" test of 167.
int32_t DesignCount(const COMMANDCTXSTR* c) { return c->block ? c->block->designCount : 0; }

// Whether the view's block has a stock: its own reference, or, when it has
// none of its own (an empty reference), its layout's.
bool HasStock(const COMMANDCTXSTR* c, const VIEWSTR* v) {
  if (!c->block) return false;
  if (c->block->stockRef[0]) return true;
  const LAYOUTSETSTR* set = c->layoutSet;
  return v && set && v->layout >= 0 && v->layout < set->layoutCount && set->layouts[v->layout].stockRef[0];
}
// The index counts from zero: with three designs, index 1 has a successor (2 < 3) and index 2 has
// none (3 < 3 fails).
bool NextDesignExists(const COMMANDCTXSTR* c) { return c->block && c->designIndex + 1 < c->block->designCount; }

bool CurrentObjectEditablePicture(const COMMANDCTXSTR* c) {
  VIEWSTR* v = c->menuState.view;
  OBJECTSTR* o = v ? v->currentObject : nullptr;
  return o && o->type == kPictureType && winPictureEditable(o);
}

// A null name and an empty name both mean that the document has no merge source.
bool HasMergeSource(DOCUMENTSTR* d) { return d && d->mergeSourceName && d->mergeSourceName[0]; }
bool IsOdbcSource(DOCUMENTSTR* d) { return d && d->mergeDriver >= 69 && d->mergeDriver <= 71; }

// A row's playlist number of zero is a valid binding and a negative one means unbound. The
// document must also hold at least one playlist.
bool PlaylistBound(const COMMANDCTXSTR* c) {
  return c->designRow && c->menuState.document && c->menuState.document->playlistCount > 0 &&
         c->designRow->playlist >= 0;
}

// The recent document entry n: text, hidden while open in a window that
// is not closing.
void RecentEntry(int32_t n, char16_t* text, int32_t capacity, int32_t* hidden) {
  // Past the end of the list the entry is hidden and its text is left untouched. The index must
  // not be negative, and hidden must not be null, unlike the optional pointers of
  // appPageCommandState.
  if (n >= appRecentFiles.count) {
    *hidden = 1;
    return;
  }
  const char16_t* path = appRecentFiles.files[n].name;
  char16_t name[261] = {0};
  gxGetFileName(path, name);
  SetText(text, capacity, name);
  // The lookup uses the full path, though the entry shows just the file name, so two files of the
  // same name in different folders are told apart.
  HWND open = winFindOpenDocument(path, 2);
  *hidden = open && !appIsViewWindowClosing(open) ? 1 : 0;
}

// Finds a child of the MDI client by its window id, which the page commands 10001 to 10008 use as
// their command number. Returns an empty handle when there is no client or no match.
HWND MdiChild(intptr_t id) {
  if (!mnhWndMDIClient) return HWND();
  int32_t n = 0;
  const HWND* kids = gxGetChildren(mnhWndMDIClient, &n);
  for (int32_t i = 0; i < n; ++i)
    if (gxGetWindowId(kids[i]) == id) return kids[i];
  return HWND();
}

// This and the next two helpers address the item by position, so pos must still be the item's
// place at the time of the call. Deleting items above it first would change the wrong entry.
void Enable(GXMENUOBJ* m, int32_t pos, bool on) {
  EnableMenuItem(m, static_cast<uint32_t>(pos), MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}
void Check(GXMENUOBJ* m, int32_t pos, bool on) {
  CheckMenuItem(m, static_cast<uint32_t>(pos), MF_BYPOSITION | (on ? MF_CHECKED : MF_UNCHECKED));
}
void Text(GXMENUOBJ* m, int32_t pos, const std::u16string& t) {
  gxSetMenuItemText(m, static_cast<uint32_t>(pos), MF_BYPOSITION, t.c_str());
}

}  // namespace

int32_t appCanUseTransparencyTool(VIEWSTR* view) {
  if (!view) return 0;
  const int32_t mode = view->toolMode;
  // Tool modes 5, 10, 16, 17, 18 and 21 qualify by themselves; another nonzero mode needs
  // selection mode 3. Mode 2 passes with selection mode 3 and fails with 1, and mode 0 fails
  // either way.
  const bool tool = (mode != 0 && view->selectionMode == 3) || mode == 5 || mode == 10 || mode == 16 ||
                    mode == 17 || mode == 18 || mode == 21;
  return tool && view->selectedCount == 1 && view->currentObject && winIsPlainPicture(view->currentObject) ? 1 : 0;
}

// Works in two steps: it finds the number of the design's field named "WheelPicture", then
// searches the pages of the view's design, one per side, for a picture object carrying that
// number. A missing view, document, layout, design or field gives 0.
int32_t appHasWheelPicture(COMMANDCTXSTR* c) {
  VIEWSTR* v = c ? c->menuState.view : nullptr;
  DOCUMENTSTR* doc = c ? c->menuState.document : nullptr;
  if (!v || !doc || !c->layoutSet || v->layout < 0 || v->layout >= c->layoutSet->layoutCount) return 0;
  MFDESIGNSTR* design = mfBlockDesign(c->layoutSet, v->layout, v->block);
  if (!design || !design->fields) return 0;
  int32_t field = 0;
  // Field numbers on objects count from one, so the field at index 2 is number 3, and 0 can stand
  // for "not found" and end the loop at the first match.
  for (int32_t i = 0; i < design->fieldCount && !field; ++i)
    if (design->fields[i].name && SameNoCase(design->fields[i].name, u"WheelPicture")) field = i + 1;
  if (!field) return 0;
  const uint32_t sides = c->layoutSet->layouts[v->layout].sheet[0].sides;
  for (uint32_t d = 0; d < sides && d < 2; ++d) {
    const int32_t page = stkDesignPageIndex(c->layoutSet, v->block, v->design, static_cast<int32_t>(d), v->layout);
    // A side without a valid page is skipped rather than ending the search, since the other side
    // may still hold the picture.
    if (page < 0 || page >= doc->pageCount || !doc->pages) continue;
    // Bounds the walk at a million objects, so a list linked into a ring cannot hang the menu.
    int32_t guard = 0;
    for (OBJECTSTR* o = doc->pages[page].firstObject; o && guard < 1000000; o = o->next, ++guard)
      if (o->type == kPictureType && o->fieldNumber == field) return 1;
  }
  return 0;
}

// Fills the context in stages and returns at the first missing link. The clearing at the start
// leaves all later fields null or zero, which the rules test for. It also clears viewPass, so a
// caller must set that afterwards.
void appBuildCommandContext(VIEWSTR* view, COMMANDCTXSTR* c) {
  if (!c) return;
  std::memset(c, 0, sizeof *c);
  c->menuState.view = view;
  if (!view) return;
  c->menuState.document = view->document;
  c->menuState.toolMode = view->toolMode;
  c->menuState.textMode = view->textModeFlag ? 1 : 0;
  c->menuState.objectMode = view->toolMode == 5 ? 1 : 0;
  c->menuState.selectionState = view->selectionMode;
  c->menuState.mainFlow = view->editStore && view->document && view->editStore == view->document->mainText;
  LAYOUTSETSTR* set = view->document ? view->document->layoutSet : nullptr;
  c->layoutSet = set;
  c->documentWindow = set ? set->window : nullptr;
  winGetZoomRange(view, set, &c->zoomIn, &c->zoomOut, &c->zoom);
  if (!set) return;
  c->sheetMode = set->viewMode == 1 ? 1 : 0;
  // Both indexes are checked before the block table is touched. A view outside it keeps a null
  // block and a null design row, and the rules then treat the command as having no design.
  if (view->layout >= 0 && view->layout < set->layoutCount && view->block >= 0 && view->block < 25 &&
      set->blocks[view->layout]) {
    BLOCKSTR* block = &set->blocks[view->layout][view->block];
    c->block = block;
    // A view that has not chosen a design yet (-1) stands at the block's
    // first one.
    c->designIndex = view->design > 0 ? view->design : 0;
    // The row needs the real design number, so a view at -1 gets design index 0 but no row: the
    // next-design rules work, while rules that read row flags or sides find nothing.
    if (view->design >= 0 && view->design < block->designCount && block->rows) c->designRow = &block->rows[view->design];
  }
}

// Settles a command in three stages: the rules here, then appPrepareMenuItem, then the state of
// the view. A case that returns keeps the later stages from touching the item. The context may
// have null members, but a null context leaves the item as it is.
int32_t appMenuItemState(GXMENUOBJ* m, uint32_t command, int32_t pos, COMMANDCTXSTR* c) {
  if (!c) return pos;
  DOCWINSTR* dw = c->documentWindow;
  const uint32_t display = dw ? dw->displayFlags : 0;
  VIEWSTR* v = c->menuState.view;
  switch (command) {
    // These commands return at once to keep the item exactly as the menu has it; falling through
    // to the default would let the later stages change it.
    case 123: case 153: case 158: case 206: case 208: case 128: case 133: case 330: case 3807: case 3864:
    case 470: case 4055:
      return pos;
    case 121:
      // The add-on mask disables commands by bit: 4 for command 121, 2 for 132 and 1 for 450.
      Enable(m, pos, !(prnAddOnDisabledCommands(v) & 4));
      return pos;
    case 132:
      Enable(m, pos, !(prnAddOnDisabledCommands(v) & 2) && HasStock(c, v));
      return pos;
    case 134:
      Check(m, pos, c->designRow && (c->designRow->flags & MFROW_WRAP));
      return pos;
    case 135:
      Enable(m, pos, c->designRow && (c->designRow->flags & MFROW_WRAP));
      return pos;
    case 137:
      Check(m, pos, c->sheetMode != 0);
      return pos;
    case 138:
      Check(m, pos, c->sheetMode == 0);
      return pos;
    case 143:
      // A block zoom of -1 checks this item and any other value checks 144, so with a block
      // exactly one of the two is checked. Without a block, 144 is the checked one.
      Check(m, pos, c->block && c->block->zoom == -1);
      return pos;
    case 144:
      Text(m, pos, FormatNumber(g_zoomText[0], c->zoom));
      // This item just displays the current zoom, so it stays grey even when it is checked.
      Enable(m, pos, false);
      Check(m, pos, !c->block || c->block->zoom != -1);
      return pos;
    case 145:
      Text(m, pos, FormatNumber(g_zoomText[1], c->zoomIn));
      // Zooming in needs a level above the current one, and 146 needs one below it. At zoom 100
      // with levels 150 and 75 both are enabled; when a level equals the current zoom, its command
      // is grey.
      Enable(m, pos, c->zoom < c->zoomIn);
      return pos;
    case 146:
      Text(m, pos, FormatNumber(g_zoomText[2], c->zoomOut));
      Enable(m, pos, c->zoomOut < c->zoom);
      return pos;
    case 148:
      Check(m, pos, display & 1);
      return pos;
    case 149:
      Check(m, pos, display & 2);
      // Display bit 4 greys this item whatever its check mark says. Bit 2 is the check mark, and
      // it also enables commands 238 to 241 and 289.
      Enable(m, pos, !(display & 4));
      return pos;
    case 152:
      Check(m, pos, OptionBit(BOARD_CLIP_TO_LABEL));
      return pos;
    case 159:
      Enable(m, pos, SideBackground(c) != 0);
      return pos;
    case 166:
      Enable(m, pos, DesignCount(c) > 1);
      return pos;
    case 167:
      Enable(m, pos, DesignCount(c) < kMaxDesigns);
      return pos;
    case 168:
      Enable(m, pos, HasAdaptiveDesign(c));
      Check(m, pos, HasAdaptiveDesign(c) && mfDesignOptionValue(c->layoutSet, v->layout, v->block) != 0);
      return pos;
    case 169:
    case 178:
      Enable(m, pos, HasAdaptiveDesign(c));
      return pos;
    case 171:
    case 172:
      Enable(m, pos, c->designIndex > 0);
      return pos;
    case 173:
      Text(m, pos, LoadStr(NextDesignExists(c) ? 1718 : 1719));
      // The menu item stays enabled without a next design and merely changes its text, whereas the
      // page rule for 173 disables the command in that case.
      Enable(m, pos, true);
      return pos;
    case 174:
      Enable(m, pos, NextDesignExists(c));
      return pos;
    case 179:
      // Rebuilds the list inside the menu being prepared, so item positions from here on may have
      // changed when this returns.
      return appFillDesignList(m, 179, pos, c);
    case 207:
      Enable(m, pos, c->menuState.textMode != 0);
      return pos;
    case 209:
    case 210:
      Enable(m, pos, true);
      return pos;
    case 211: {
      DOCUMENTSTR* d = c->menuState.document;
      Text(m, pos, LoadStr(d && d->showPlaylistValues ? 1670 : 1671));
      Enable(m, pos, PlaylistBound(c));
      return pos;
    }
    case 219:
      // Grey just in text mode with a selection state other than 3; outside text mode the
      // selection state does not matter.
      Enable(m, pos, !(c->menuState.textMode && c->menuState.selectionState != 3));
      return pos;
    case 238: case 239: case 240: case 241: case 289:
      Enable(m, pos, display & 2);
      return pos;
    case 448:
      Enable(m, pos, !prnInfoContextIsShared());
      return pos;
    case 450:
      Enable(m, pos, !(prnAddOnDisabledCommands(v) & 1));
      return pos;
    case 451:
      Enable(m, pos, gxMailEnabled() != 0);
      return pos;
    case 480:
      Enable(m, pos, c->zoom != 100);
      Check(m, pos, c->zoom == 100);
      return pos;
    case 488:
      Check(m, pos, v && (v->optionFlags & 0x30));
      return pos;
    case 559:
      Check(m, pos, c->menuState.document && c->menuState.document->gridSnap);
      return pos;
    case 560:
      Check(m, pos, c->menuState.document && (c->menuState.document->viewFlags & 1));
      return pos;
    case 608:
      Enable(m, pos, PlaylistBound(c));
      return pos;
    case 3794:
    case 3809:
      Enable(m, pos, SideBackgroundEditable(c));
      return pos;
    case 3808:
    case 3810:
      Enable(m, pos, CurrentObjectEditablePicture(c));
      return pos;
    case 3857: {
      const bool on = HasAdaptiveDesign(c);
      Enable(m, pos, on);
      if (on && c->designRow) {
        const LABELSIDESTR* s = Side(c);
        // Checked when the side has no scheme override, which means the scheme named in the text
        // is the one in effect by default. Commands 3858 to 3862 check the override instead.
        Check(m, pos, s && !s->schemeOverride[0]);
        const char16_t* scheme = s ? s->schemeName : u"";
        uint32_t id = SameNoCase(scheme, u"dark") ? 1789 : SameNoCase(scheme, u"other") ? 1790
                      : SameNoCase(scheme, u"light") ? 1791 : SameNoCase(scheme, u"nobackground") ? 1803 : 1792;
        Text(m, pos, LoadStr(id));
      }
      return pos;
    }
    case 3858: case 3859: case 3860: case 3862: {
      const bool on = HasAdaptiveDesign(c);
      Enable(m, pos, on);
      const char16_t* want = command == 3858 ? u"light" : command == 3859 ? u"dark" : command == 3860 ? u"other"
                                                                                                     : u"nobackground";
      const LABELSIDESTR* s = Side(c);
      Check(m, pos, on && s && SameNoCase(s->schemeOverride, want));
      return pos;
    }
    case 4012:
    case 4072: {
      // Starts from a valid layout, then each of its blocks, up to 25, must have a nonempty type
      // name. One unnamed block ends the loop and greys the command.
      bool all = c->layoutSet && v && v->layout >= 0 && v->layout < c->layoutSet->layoutCount;
      if (all) {
        const int32_t blocks = static_cast<int32_t>(c->layoutSet->layouts[v->layout].sheet[0].blocks);
        for (int32_t b = 0; b < blocks && b < 25 && all; ++b) {
          const GXCHAR* name = stkBlockTypeName(c->layoutSet, b, v->layout);
          all = name && name[0];
        }
      }
      Enable(m, pos, all);
      return pos;
    }
    case 4019: {
      const int32_t engine = c->layoutSet && v ? stkBlockPrintEngine(c->layoutSet, v->layout, v->block) : 0;
      Text(m, pos, LoadStr(engine == 1 ? 1894 : engine == 2 ? 1895 : 1893));
      const bool copies = c->layoutSet && v && stkBlockCopies(c->layoutSet, v->block, nullptr, v->layout) != 0;
      Enable(m, pos, copies);
      Check(m, pos, copies && OptionBit(BOARD_BLEND_BACKGROUND));
      return pos;
    }
    case 4020:
      Enable(m, pos, appHasWheelPicture(c) != 0);
      return pos;
    case 4026:
      Check(m, pos, OptionBit(BOARD_PREVIEW_MODE));
      return pos;
    case 3686:
      Enable(m, pos, appCanUseTransparencyTool(v) != 0);
      return pos;
    case 3759:
      Enable(m, pos, artCollageAvailable(v) != 0);
      return pos;
    case 348:
      Check(m, pos, IsWindow(mnGetQuikWnd()) != 0);
      return pos;
    case 3980: case 4015: case 4016:
      plUpdatePlaylistMenu(v, c->layoutSet, m, command, pos);
      return pos;
    default:
      break;
  }
  // Reached by commands without a rule above. A nonzero result means the item is settled, and the
  // view's state is not asked.
  if (appPrepareMenuItem(m, command, pos)) return pos;
  // What neither rule settled is the view's.
  if (c->viewPass) {
    // During a menu pass the state gathered by winBeginMenuPass is used for each item. Without a
    // pass the code below computes the view's state afresh for this one item, so single calls work
    // too.
    winMenuPassItem(c->viewPass, m, command, pos);
    return pos;
  }
  MENUSTATESTR state;
  winMenuState(c->menuState.view, &state);
  winInitMenuPopup(m, command, pos, &state);
  return pos;
}

// Returns 0 when the context lacks what the rule needs, with hidden and disabled cleared, and 1
// otherwise, also for a command without a rule. The text is written just by rules that name the
// command, so callers must preset it. All three output pointers may be null.
int32_t appPageCommandState(COMMANDCTXSTR* c, uint32_t command, char16_t* text, int32_t capacity, int32_t* hidden,
                            int32_t* disabled) {
  int32_t h = 0, d = 0;
  if (hidden) *hidden = 0;
  if (disabled) *disabled = 0;
  if (!c) return 0;
  VIEWSTR* v = c->menuState.view;
  DOCWINSTR* dw = c->documentWindow;
  DOCUMENTSTR* doc = c->menuState.document;
  const uint32_t display = dw ? dw->displayFlags : 0;
  switch (command) {
    case 121:
      d = (prnAddOnDisabledCommands(v) & 4) != 0;
      break;
    case 132:
      if (!v) return 0;
      d = (prnAddOnDisabledCommands(v) & 2) || !HasStock(c, v);
      break;
    case 135:
      if (!c->designRow) return 0;
      d = !(c->designRow->flags & MFROW_WRAP);
      break;
    case 149:
      if (!dw) return 0;
      d = (display & 4) != 0;
      break;
    case 153:
      if (!v || !c->designRow) return 0;
      break;
    case 159:
      if (!v) return 0;
      d = SideBackground(c) == 0;
      break;
    case 166:
    case 263:
      // The shared case asks for different things: 166 needs a view and 263 a block. The pair 167
      // and 264 below works the same way.
      if (command == 166 ? !v : !c->block) return 0;
      d = DesignCount(c) < 2;
      break;
    case 167:
    case 264:
      if (command == 167 ? !v : !c->block) return 0;
      d = DesignCount(c) >= kMaxDesigns;
      break;
    case 168:
    case 169:
      if (!v) return 0;
      d = !HasAdaptiveDesign(c);
      break;
    case 178:
      if (!c->layoutSet) return 0;
      d = !HasAdaptiveDesign(c);
      break;
    case 171: case 172: case 256: case 257:
      if (!v) return 0;
      d = c->designIndex <= 0;
      break;
    case 173:
      if (!v) return 0;
      SetText(text, capacity, StringRef(NextDesignExists(c) ? 1718 : 1719));
      d = !NextDesignExists(c);
      break;
    case 174:
    case 259:
      if (!v) return 0;
      d = !NextDesignExists(c);
      break;
    case 207:
      if (!v) return 0;
      d = !c->menuState.textMode;
      break;
    case 211:
      if (!doc) return 0;
      SetText(text, capacity, StringRef(doc->showPlaylistValues ? 1670 : 1671));
      d = !PlaylistBound(c);
      break;
    case 219:
      if (!v) return 0;
      d = c->menuState.textMode && c->menuState.selectionState != 3;
      break;
    case 238: case 239: case 240: case 241: case 289:
      if (!dw) return 0;
      d = !(display & 2);
      break;
    case 448:
      d = prnInfoContextIsShared() != 0;
      break;
    case 451:
      d = !gxMailEnabled();
      break;
    case 504: case 4017: case 4063: case 4066: case 4069: case 4070:
      if (!v) return 0;
      d = !HasMergeSource(doc);
      break;
    case 4065:
    case 4068:
      if (!v) return 0;
      // An existing merge source rules out the commands of the other kind: these two are disabled
      // for a source that is not ODBC, 622 and 4067 for one that is. With no source yet, all four
      // are enabled.
      d = HasMergeSource(doc) && !IsOdbcSource(doc);
      break;
    case 622:
    case 4067:
      if (!v) return 0;
      d = HasMergeSource(doc) && IsOdbcSource(doc);
      break;
    case 608:
      if (!doc) return 0;
      d = !PlaylistBound(c);
      break;
    case 3686:
      if (!v) return 0;
      d = !appCanUseTransparencyTool(v);
      break;
    case 3759:
      if (!v) return 0;
      d = !artCollageAvailable(v);
      break;
    case 3794:
      if (!v || !c->block) return 0;
      SetText(text, capacity, StringRef(v->toolMode == 23 ? 1801 : 1800));
      d = !(SideBackground(c) & MFSIDE_PICTURE);
      break;
    case 3809:
      if (!v || !c->block) return 0;
      d = !SideBackgroundEditable(c);
      break;
    case 3808:
    case 3810:
      if (!v) return 0;
      d = !CurrentObjectEditablePicture(c);
      break;
    case 4020:
      if (!doc) return 0;
      d = !appHasWheelPicture(c);
      break;
    case 4023:
      SetText(text, capacity, StringRef(OptionBit(kSerialFieldMasks) ? 1901 : 1902));
      break;
    case 4041:
      SetText(text, capacity, LoadStr(1968));
      break;
    default:
      if ((command >= 357 && command <= 361) || (command >= 4030 && command <= 4034)) {
        // Two separate command ranges form one list of ten: 357 to 361 are entries 0 to 4, and
        // 4030 to 4034 are entries 5 to 9. Command 4032 gives 4032 - 4030 + 5 = 7.
        RecentEntry(command <= 361 ? static_cast<int32_t>(command - 357) : static_cast<int32_t>(command - 4030 + 5),
                    text, capacity, &h);
        break;
      }
      if ((command >= 4035 && command <= 4040) || (command >= 4059 && command <= 4062)) {
        // Again two ranges make one list of ten: 4035 to 4040 are items 0 to 5 and 4059 to 4062
        // are items 6 to 9, so 4060 gives item 7. A number without a template hides the command.
        const int32_t n = command <= 4040 ? static_cast<int32_t>(command - 4035) : static_cast<int32_t>(command - 4059 + 6);
        char16_t name[128] = {0};
        if (stkGetTemplateMRUItem(n, name, 128, nullptr, 0)) SetText(text, capacity, name);
        else h = 1;
        break;
      }
      if (command >= 10001 && command <= 10008) {
        HWND w = MdiChild(static_cast<intptr_t>(command));
        // A window that is already closing is hidden like a missing one, so the page does not
        // offer it.
        if (!w || appIsWindowClosing(w)) {
          h = 1;
        } else {
          char16_t title[256] = {0};
          GetWindowText(w, title, 256);
          SetText(text, capacity, title);
        }
        break;
      }
      break;
  }
  if (hidden) *hidden = h;
  if (disabled) *disabled = d;
  return 1;
}

// Replaces the entries with ids firstId to firstId + 9 by one entry per listed block side, added
// at the end of the menu. The old entries go before the layout set is checked, so a view without
// one ends up with an empty list. The position comes back unchanged.
int32_t appFillDesignList(GXMENUOBJ* m, uint32_t firstId, int32_t position, COMMANDCTXSTR* c) {
  if (!m) return position;
  for (uint32_t id = firstId; id < firstId + 10; ++id)
    while (DeleteMenu(m, id, MF_BYCOMMAND)) {
    }
  LAYOUTSETSTR* set = c ? c->layoutSet : nullptr;
  VIEWSTR* v = c ? c->menuState.view : nullptr;
  if (!set || set->layoutCount < 1) return position;
  // The list describes the first layout whatever layout the view is on; a view on another layout
  // gets no check mark.
  const int32_t layout = 0;
  const int32_t blocks = static_cast<int32_t>(set->layouts[layout].sheet[0].blocks);
  const int32_t sides = set->layouts[layout].sheet[0].sides >= 2 ? 2 : 1;
  uint32_t next = firstId;
  // Ids are given out in order and skipped blocks use none, so the ids have no gaps. The list
  // stops after ten entries: with two-sided blocks and nothing skipped, the fifth block fills it.
  for (int32_t b = 0; b < blocks && b < 25 && next < firstId + 10; ++b) {
    if (stkBlockHidden(set, b, layout)) continue;
    for (int32_t s = 0; s < sides && next < firstId + 10; ++s) {
      if (s == 1 && stkBlockSidePrintable(set, b, layout, s)) continue;
      char16_t name[128] = {0};
      winFormatBlockName(set, layout, b, s, name, 128);
      const bool current = v && v->layout == layout && v->block == b && v->side == s;
      AppendMenu(m, current ? MF_CHECKED : 0, next++, name);
    }
  }
  return position;
}

// Prepares a whole menu with one context and one view pass shared by its items. Without a view the
// items are left as they are, and the unfilled context is not read.
void app::PrepareMenu(VIEWSTR* view, GXMENUOBJ* menu) {
  if (!menu) return;
  COMMANDCTXSTR context;
  MENUPASSSTR pass;
  if (view) {
    appBuildCommandContext(view, &context);
    winBeginMenuPass(view, &pass);
    // Must follow appBuildCommandContext, which clears the whole context. The pass is a local of
    // this function, so the context must not be kept after it returns.
    context.viewPass = &pass;
    if (!g_zoomTextsLoaded) {
      gxLoadString(gxGetAppRes(), 1331, g_zoomText[0], 33);
      gxLoadString(gxGetAppRes(), 1332, g_zoomText[1], 33);
      gxLoadString(gxGetAppRes(), 1333, g_zoomText[2], 33);
      g_zoomTextsLoaded = true;
    }
  }
  // Runs from the last item to the first because the design list deletes and appends entries
  // during the loop. Appended entries land behind the index and are not visited.
  for (int32_t i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
    // The count is read again since a rebuilt list may have left the menu shorter than the index.
    if (i >= GetMenuItemCount(menu)) continue;
    const uint32_t id = GetMenuItemID(menu, i);
    if (id == 0 || id == GX_MENU_POPUP) continue;
    if (view) appMenuItemState(menu, id, i, &context);
  }
}
