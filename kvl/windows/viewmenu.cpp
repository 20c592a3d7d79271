// Menu state of a design window: the view's summary, the rule of each
// command id and their application to a menu.
#include "windows/viewmenu.h"

#include <cstring>

#include "canvas/objselect.h"
#include "data/fields.h"
#include "data/playlist.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/textstore.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/frameui.h"
#include "gxwin/gxwin.h"
#include "gxwin/menustate.h"
#include "gxwin/ole.h"
#include "gxwin/olelinks.h"
#include "gxwin/clipboard.h"
#include "edit/objclipboard.h"
#include "doc/frameservices.h"
#include "text/framestore.h"
#include "text/charsel.h"
#include "text/parasel.h"
#include "text/viewcmds.h"
#include "windows/shellstate.h"

namespace {

// String ids of item texts.
enum : uint32_t {
  kCantUndo = 2077,
  kReplaceNext = 2078,
  kFindNext = 2079,
  kCopy = 2137,
  kCopyText = 2139,
  kCopyCells = 2141,
  kCopyObject = 2143,
  kCopyObjects = 2150,
  kPaste = 2145,
  kPasteText = 2146,
  kPasteCells = 2147,
  kPasteObject = 2148,
  kPasteObjects = 2149,
  kPasteTable = 2266,
  kPageBreak = 2264,
  kPage = 2265,
  kGroup = 2302,
  kUngroup = 2303,
  kEditField = 2570,
  kInsertField = 2571,
  kDetachMerge = 2653,
  kDetachOdbc = 2654,
  kShowPlaylistFields = 1670,
  kShowPlaylistData = 1671,
};

// Private clipboard kinds.
enum : int32_t { kClipText = 2, kClipObject = 3, kClipObjects = 4, kClipCells = 5 };

constexpr uint32_t kObjectInline = 0x4000;
constexpr int32_t kMaxDepth = 16;  // groups are never nested deeper

struct Out {
  std::vector<MENUITEMSETSTR>* items;
  void Set(uint32_t command, int32_t enabled, int32_t checked = -1) const {
    items->push_back(MENUITEMSETSTR{command, 0, nullptr, enabled, checked});
  }
  void Text(uint32_t command, uint32_t textId, int32_t enabled) const {
    items->push_back(MENUITEMSETSTR{command, textId, nullptr, enabled, -1});
  }
  void Literal(uint32_t command, const char16_t* text, int32_t enabled) const {
    items->push_back(MENUITEMSETSTR{command, 0, text, enabled, -1});
  }
};

}  // namespace

// Cut, Copy, Paste, Paste Background and Paste Special.
void winClipboardMenuItems(const MENUFACTSSTR& f, std::vector<MENUITEMSETSTR>* items) {
  const Out out{items};
  uint32_t c = kCopy, p = kPaste;
  bool background = false, special = false;
  const bool cells = f.selectionMode == 2;
  if (f.textMode) {
    c = f.selectionMode == 1 ? kCopyText : cells ? kCopyCells : f.selectionMode == 3 ? winCopyTextId(f) : kCopy;
    if (f.privateKind != 0) {
      switch (f.privateKind) {
        case kClipText:
          p = cells ? kPaste : f.privateHasObjects ? kPasteObject : kPasteText;
          break;
        case kClipObject:
          p = kPasteObject;
          break;
        case kClipCells:
          p = cells ? kPaste : !f.inTable && f.mainFlow ? kPasteTable : f.inTable ? kPasteCells : kPaste;
          break;
        default:
          p = kPaste;
          break;
      }
    } else {
      background = f.systemPicture != 0;
      const bool ole = cells && f.systemOle;
      special = cells && (background || ole);
      p = kPasteText;
      if (!f.systemText || cells) p = ole || background ? kPasteObject : kPaste;
    }
  } else {
    c = winCopyTextId(f);
    if (f.privateKind != 0) {
      switch (f.privateKind) {
        case kClipText:
          p = f.privateHasObjects ? kPasteObject : kPaste;
          break;
        case kClipObject:
          p = kPasteObject;
          background = f.privateIsPicture != 0;
          break;
        case kClipObjects:
          p = kPasteObjects;
          break;
        default:
          p = kPaste;
          break;
      }
    } else {
      background = f.systemPicture != 0;
      special = background || f.systemOle;
      p = background || special ? kPasteObject : kPaste;
    }
  }
  out.Text(455, c + 1, c != kCopy);
  out.Text(456, c, c != kCopy);
  out.Text(457, p, p != kPaste);
  out.Set(136, background);
  out.Set(458, special);
}

uint32_t winCopyTextId(const MENUFACTSSTR& f) {
  if (!f.hasObject) return kCopy;
  return f.selectedCount < 2 ? kCopyObject : kCopyObjects;
}

namespace {

uint32_t MemberTypes(OBJECTSTR* object, int32_t depth) {
  uint32_t mask = 0;
  if (!object || depth > kMaxDepth) return 0;
  if (object->type < 32) mask |= 1u << object->type;
  if (object->type == OBJ_GROUP) {
    auto* group = static_cast<GROUPSTR*>(object);
    OBJECTSTR* m = group->firstMember;
    for (int32_t i = 0; m && i < group->memberCount; ++i, m = m->next) mask |= MemberTypes(m, depth + 1);
  }
  return mask;
}

}  // namespace

uint32_t winObjectTypeMask(OBJECTSTR* list, int32_t n, int32_t all) {
  uint32_t mask = 0;
  OBJECTSTR* o = list;
  for (int32_t i = 0; o && i < n; ++i, o = o->next)
    if (all || (o->state & OS_SELECTED)) mask |= MemberTypes(o, 0);
  return mask;
}

uint32_t winSelectionTypeMask(VIEWSTR* view) {
  if (!view || view->selectedCount <= 0) return 0;
  int32_t count = 0;
  OBJECTSTR* first = viewFirstObject(view, &count);
  return winObjectTypeMask(first, count, 0);
}

void winMenuState(VIEWSTR* view, MENUSTATESTR* s) {
  if (!s) return;
  std::memset(s, 0, sizeof *s);
  if (!view) return;
  s->view = view;
  s->document = view->document;
  s->store = view->editStore;
  const int32_t mode = view->toolMode;
  s->textMode = mode >= 1 && mode <= 4;
  s->pointerMode = mode == 5;
  if (s->store) {
    const int32_t kind = s->store->flags & TS_KIND;
    s->mainFlow = kind == TS_KIND_MAIN;
    s->inTable = kind == TS_KIND_CELL;
  }
}

namespace {

// The facts every rule may read: the view, its document, the clipboards and
// the frame, without the selection's object types and formats.
void BaseFacts(const MENUSTATESTR* s, MENUFACTSSTR* f) {
  std::memset(f, 0, sizeof *f);
  f->frameMode = -1;
  f->alignment = -1;
  f->toolPermission = viewToolPermission(nullptr);  // every tool, until a view says otherwise
  static char16_t undoText[81];
  undoText[0] = 0;
  f->undo = gxGetUndoCommand(undoText, 81) > 0;
  f->undoText = undoText;
  f->findMode = txtLastFindMode();
  f->mail = gxMailEnabled() != 0;
  f->speedTools = IsWindow(mnGetQuikWnd()) != 0;
  // The control strips are shown when the font strip (the one holding the
  // Bold button) is.
  const HWND fontStrip = gxEnumCtlStripsForItem(21033, HWND());
  f->controlStrip = IsWindow(fontStrip) && gxIsCtlStripShown(fontStrip) && !appControlStripsHidden();
  f->statusStrip = IsWindow(mnhCurStatusStrip) && gxIsCtlStripShown(mnhCurStatusStrip);
  // The designer's own clipboard: objects and cells as it holds them; its
  // text while the system clipboard still names it (text of another
  // program copied since is what a paste takes then).
  if (const CLIPBOARDSTR* clip = txtInternalClipboard(); clip && clip->data) {
    const bool text = clip->kind == CLIP_TEXT;
    if (!text || txtClipboardIsOwn(txtPrivateClipboardFormat())) {
      f->privateKind = clip->kind == CLIP_SYSTEM_TEXT ? 0 : clip->kind;
      f->privateHasObjects = text && clip->singleObject != nullptr;
      f->privateIsPicture =
          clip->kind == CLIP_OBJECT && static_cast<const OBJECTSTR*>(clip->data)->type == OBJ_PICTURE;
    }
  }
  // The system clipboard: text, pictures as bitmaps (metafiles never
  // arrive) and OLE objects.
  f->systemText = gxIsClipboardFormatAvailable(GXCF_TEXT) != 0;
  f->systemPicture = gxIsClipboardFormatAvailable(GXCF_BITMAP) || gxIsClipboardFormatAvailable(GXCF_DIB) ||
                     gxIsClipboardFormatAvailable(GXCF_METAFILEPICT);
  f->systemOle = gxOleIsClipboardFormatAvailable(nullptr);
  if (!s || !s->view) return;
  VIEWSTR* v = s->view;
  DOCUMENTSTR* d = s->document;
  f->textMode = s->textMode;
  f->pointerMode = s->pointerMode;
  f->mainFlow = s->mainFlow;
  f->inTable = s->inTable;
  f->toolMode = v->toolMode;
  f->toolPermission = viewToolPermission(v);
  f->selectionMode = v->selectionMode;
  f->selectedCount = v->selectedCount;
  f->fieldElement = mrgSelectedFieldElement(v) != nullptr;
  if (OBJECTSTR* o = v->currentObject) {
    f->hasObject = 1;
    f->objectFlags = o->flags;
    f->objectType = o->type;
    if (o->type == OBJ_TEXTFRAME) f->frameMode = static_cast<int32_t>(o->flags & 0xC);
  }
  f->hasTable = v->cellGrid != nullptr;
  f->zoomMode = v->zoomMode;
  f->zoom = v->zoom;
  f->viewOptions = v->optionFlags;
  if (s->store) {
    f->plainFlow = txtStoreIsPlainFlow(s->store);
    // A story's pages are its layout entries: the main flow's pages, the
    // areas a frame's or a cell's text runs through.
    f->manyPages = s->store->entryCount > 1;
  }
  if (d) {
    f->documentFlags = d->flags;
    f->documentViewFlags = d->viewFlags;
    f->documentState = d->state;
    f->snapToGrid = d->gridSnap != 0;
    f->printer = d->infoContext && d->infoContext != winShell()->bandDC;
    f->playlistRows = d->playlistCount;
    f->playlistShown = d->showPlaylistValues;
    // The playlist bound to the current design (its kind; 0 when the
    // design names none, -1 without a design cell).
    f->playlistIndex = plDesignPlaylistIndex(nullptr, d);
    // A document names its merge source (a file or a connection) whether
    // or not the source is open yet.
    f->mergeSource = d->mergeSource != nullptr || (d->mergeSourceName && d->mergeSourceName[0]);
    f->odbc = f->mergeSource && d->mergeDriver >= 69 && d->mergeDriver <= 71;
    f->oleContainer = d->oleContainer != nullptr;
    f->oleLinks = f->oleContainer && gxOleDocHasLinks(d->oleContainer);
  }
}

// The object types of the selection (the Lines, Shades and Borders rule).
void AddTypeFacts(const MENUSTATESTR* s, MENUFACTSSTR* f) {
  if (s && s->view) f->typeMask = winSelectionTypeMask(s->view);
}

// The insertion format (the character and alignment rules), in every
// tool: the format at the caret or of the selected text or cells in the
// text tools, the format the selected objects share in the object tools.
// Where nothing gives a format every attribute counts as mixed, and so
// nothing is checked.
void AddFormatFacts(const MENUSTATESTR* s, MENUFACTSSTR* f) {
  if (!s || !s->view || !s->document) return;
  FMTSUMMARYSTR chars{};
  if (txtGetSelectionCharFormat(s->document, s->view, &chars)) {
    f->charAttributes = chars.chars.attributes;
    f->charMixed = chars.chars.mixed;
  } else {
    f->charAttributes = 0;
    f->charMixed = CFM_WEIGHT | CFM_UNDERLINE | CFM_ITALIC;
  }
  PARAFMTSTR para{};
  if (txtGetSelectionParaFormat(s->document, s->view, &para) && !(para.mixed & PFM_ALIGN))
    f->alignment = para.flags & PF_ALIGN_BITS;
}

bool ReadsTypes(uint32_t command) { return command == 522; }
bool ReadsFormats(uint32_t command) { return command == 511 || command == 515; }

// The rule that settles a command: the commands a rule settles together
// (the clipboard items, Bring to Front and Send to Back, the border items,
// the style and alignment checks) are settled by their group's rule
// wherever they stand, not only in the menu that holds the item the rule
// is named by (Drop Shadows is in the Tools menu, Lines in Format). The
// zoom checks and the playlist items stay with 480 and 209, whose items
// the frame's own rules settle first.
uint32_t RuleOf(uint32_t command) {
  switch (command) {
    case 456: case 457: case 136: case 458: return 455;
    case 465: return 464;
    case 521: case 523: case 700: return 522;
    case 510: case 512: case 513: return 511;
    case 516: case 517: case 518: return 515;
    default: return command;
  }
}

}  // namespace

void winMenuFacts(const MENUSTATESTR* s, MENUFACTSSTR* f, uint32_t command) {
  // The selection's object types and formats are looked up only for the
  // rules that read them (0: everything).
  BaseFacts(s, f);
  if (command == 0 || ReadsTypes(command)) AddTypeFacts(s, f);
  if (command == 0 || ReadsFormats(command)) AddFormatFacts(s, f);
}

void winTextStyleMenuChecks(const MENUFACTSSTR& f, std::vector<MENUITEMSETSTR>* items) {
  const Out out{items};
  const bool enable = (f.toolPermission & 0x8) != 0;
  const uint32_t underline = f.charAttributes & CF_UNDERLINE;
  const bool underlineKnown = !(f.charMixed & CFM_UNDERLINE);
  out.Set(511, enable, (f.charAttributes & CF_ITALIC) && !(f.charMixed & CFM_ITALIC));
  out.Set(512, enable, underline == 0x10 && underlineKnown);
  out.Set(513, enable, underline == 0x20 && underlineKnown);
  out.Set(510, enable, (f.charAttributes & CF_WEIGHT) == 7 && !(f.charMixed & CFM_WEIGHT));
}

void winBorderMenuItems(const MENUFACTSSTR& f, std::vector<MENUITEMSETSTR>* items) {
  const Out out{items};
  if (f.textMode) {
    // The text tools' Borders, Shades and Shadows act on paragraphs and
    // cells; Lines has nothing to act on.
    out.Set(521, 1);
    out.Set(523, 1);
    out.Set(700, 1);
    out.Set(522, 0);
    return;
  }
  // By the object types of the selection: shades for frames, tables,
  // shapes, text effects, OLE objects, barcodes and circular text; borders
  // for frames, tables, pictures and OLE objects; shadows for frames, text
  // effects and circular text; lines for lines and shapes.
  out.Set(523, (f.typeMask & 0x1D66) != 0);
  out.Set(521, (f.typeMask & 0x040E) != 0);
  out.Set(700, (f.typeMask & 0x1102) != 0);
  out.Set(522, (f.typeMask & 0x70) != 0);
}

void winMenuRules(uint32_t command, const MENUFACTSSTR& f, std::vector<MENUITEMSETSTR>* items) {
  const Out out{items};
  const bool text = f.textMode != 0;
  switch (command) {
    // Undo, clipboard, find.
    case 336:
      if (f.undo && f.undoText && f.undoText[0])
        out.Literal(336, f.undoText, 1);
      else
        out.Text(336, kCantUndo, 0);
      return;
    case 455:
      winClipboardMenuItems(f, items);
      return;
    case 460: case 461: case 587: case 4071:
      out.Set(command, 1);
      return;
    case 462:
      out.Text(462, f.findMode == 2 ? kReplaceNext : kFindNext, f.findMode != 0);
      return;
    case 463: case 586:
    case 508: case 509: case 520: case 526: case 530: case 533: case 534:
    case 590: case 630:
      out.Set(command, text);
      return;
    case 464: {
      const bool mode = f.pointerMode || f.toolMode == 18 || f.toolMode == 10 || (text && f.selectionMode == 3);
      const bool on = f.selectedCount > 0 && mode && f.hasObject && !(f.objectFlags & kObjectInline);
      out.Set(464, on);
      out.Set(465, on);
      return;
    }
    case 570:
      out.Text(570, f.fieldElement ? kEditField : kInsertField, 1);
      return;
    // View and display.
    case 348:
      out.Set(348, -1, f.speedTools);
      return;
    case 349:
      out.Set(349, -1, f.controlStrip);
      return;
    case 350:
      out.Set(350, -1, f.statusStrip);
      return;
    case 480: {
      uint32_t checked = 0;
      if (f.zoomMode == 0) {
        const int32_t percent = f.zoom > 0 ? (1200 * 100 + f.zoom / 2) / f.zoom : 0;
        checked = percent == 100 ? 480 : 486;
      } else if (f.zoomMode == 1) {
        checked = 481;
      } else if (f.zoomMode == 2 || f.zoomMode == 3) {
        checked = 486;
      }
      for (uint32_t id : {480u, 481u, 486u}) out.Set(id, -1, id == checked);
      return;
    }
    case 488: out.Set(488, -1, (f.viewOptions & 0x10) != 0); return;
    case 494: out.Set(494, -1, (f.viewOptions & 0x20) != 0); return;
    case 499: out.Set(499, -1, (f.viewOptions & 0x01) != 0); return;
    case 501: out.Set(501, -1, (f.viewOptions & 0x08) != 0); return;
    case 502: out.Set(502, -1, (f.viewOptions & 0x02) != 0); return;
    case 503: out.Set(503, -1, (f.viewOptions & 0x80) == 0); return;
    case 505: out.Set(505, -1, (f.viewOptions & 0x800) != 0); return;
    case 492: out.Set(492, -1, (f.documentFlags & 0x0008) == 0); return;
    case 500: out.Set(500, -1, (f.documentFlags & 0x0080) != 0); return;
    case 496: out.Set(496, -1, text); return;
    case 497: out.Set(497, -1, !text); return;
    case 559: out.Set(559, -1, f.snapToGrid != 0); return;
    case 560: out.Set(560, -1, (f.documentViewFlags & 0x0001) != 0); return;
    case 564: out.Set(564, -1, (f.documentState & 0x0010) != 0); return;
    // Format.
    case 507: case 514:
      out.Set(command, f.toolPermission == 0xFFFF);
      return;
    case 511:
      winTextStyleMenuChecks(f, items);
      return;
    case 515:
      for (uint32_t id = 515; id <= 518; ++id)
        out.Set(id, -1, f.alignment >= 0 && f.alignment <= 3 && id == 515u + static_cast<uint32_t>(f.alignment));
      return;
    case 522:
      winBorderMenuItems(f, items);
      return;
    case 531:
      out.Set(531, text && f.plainFlow);
      return;
    case 571: case 572:
      out.Set(command, text && !f.inTable);
      return;
    case 573:
      out.Text(573, text ? kPageBreak : kPage, !text || f.mainFlow || f.manyPages);
      return;
    case 582: case 583: case 584:
      out.Set(command, !text);
      return;
    // Objects and tables.
    case 548: case 652:
      out.Set(command, f.hasObject && f.selectedCount <= 1);
      // The links item belongs to the OLE container: without one it keeps
      // its state.
      if (f.oleContainer) out.Set(566, f.oleLinks);
      return;
    case 549:
      if (f.toolMode != 16 && f.toolMode != 17 && f.selectedCount > 0) {
        if (f.selectedCount >= 2)
          out.Text(549, kGroup, 1);
        else if (f.objectType == OBJ_GROUP)
          out.Text(549, kUngroup, 1);
        else
          out.Text(549, kGroup, 0);
      } else {
        out.Text(549, kGroup, 0);
      }
      return;
    case 609: case 610: case 611: case 612: case 614: case 615: case 616: case 617:
      out.Set(command, text && f.hasTable);
      return;
    case 613:
      out.Set(613, text && f.selectionMode == 2);
      return;
    case 695: case 696: case 697:
      if (f.frameMode >= 0) {
        out.Set(695, 1, f.frameMode == 4);
        out.Set(696, 1, f.frameMode == 8);
        out.Set(697, 1, f.frameMode == 12);
      } else {
        for (uint32_t id : {695u, 696u, 697u}) out.Set(id, 0, 0);
      }
      return;
    // Files, printing, playlists and merge data.
    case 448:
      out.Set(448, f.printer != 0);
      return;
    case 451:
      out.Set(451, f.mail != 0);
      return;
    case 209:
      out.Set(608, f.playlistIndex > 0);
      out.Text(211, f.playlistShown ? kShowPlaylistFields : kShowPlaylistData, f.playlistIndex > 0 && f.playlistRows > 0);
      return;
    case 504: case 4070: case 4017: case 4063:
      out.Set(command, f.mergeSource != 0);
      return;
    case 622: case 4067:
      out.Set(command, !f.mergeSource || !f.odbc);
      return;
    case 4065: case 4068:
      out.Set(command, !f.mergeSource || f.odbc);
      return;
    case 4066: case 4069:
      out.Text(command, f.odbc ? kDetachOdbc : kDetachMerge, f.mergeSource != 0);
      return;
    default:
      return;  // no rule: the item keeps its state (4018 and 4064 among them)
  }
}

void winSetMenuText(GXMENUOBJ* menu, uint32_t stringId, uint32_t command) {
  char16_t text[81];
  if (gxLoadString(gxGetAppRes(), stringId, text, 81) > 0) gxModifyMenu(menu, command, MF_BYCOMMAND, command, text);
}

void winEnableMenuItem(GXMENUOBJ* menu, uint32_t command, int32_t enable) {
  EnableMenuItem(menu, command, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

void winCheckMenuItem(GXMENUOBJ* menu, uint32_t command, int32_t check) {
  CheckMenuItem(menu, command, MF_BYCOMMAND | (check ? MF_CHECKED : MF_UNCHECKED));
}

namespace {

// An item's new state: the item of the prepared command at its position
// directly, the other items a rule names by their command.
void ApplyItem(GXMENUOBJ* menu, uint32_t command, int32_t position, const MENUITEMSETSTR& i) {
  const bool here = i.command == command && position >= 0 && GetMenuItemID(menu, position) == command;
  const uint32_t at = here ? static_cast<uint32_t>(position) : i.command;
  const uint32_t by = here ? MF_BYPOSITION : MF_BYCOMMAND;
  if (i.literal) gxSetMenuItemText(menu, at, by, i.literal);
  if (i.textId) {
    char16_t text[81];
    if (gxLoadString(gxGetAppRes(), i.textId, text, 81) > 0) gxModifyMenu(menu, at, by, i.command, text);
  }
  if (i.enabled >= 0) EnableMenuItem(menu, at, by | (i.enabled ? MF_ENABLED : MF_GRAYED));
  if (i.checked >= 0) CheckMenuItem(menu, at, by | (i.checked ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace

void winInitMenuPopup(GXMENUOBJ* menu, uint32_t command, int32_t position, const MENUSTATESTR* state) {
  if (!menu) return;
  MENUPASSSTR pass;
  if (state) pass.state = *state;
  winMenuPassItem(&pass, menu, command, position);
}

void winBeginMenuPass(VIEWSTR* view, MENUPASSSTR* pass) {
  if (!pass) return;
  winMenuState(view, &pass->state);
  pass->ready = pass->typesRead = pass->formatsRead = 0;
  pass->items.clear();
}

void winMenuPassItem(MENUPASSSTR* pass, GXMENUOBJ* menu, uint32_t command, int32_t position) {
  if (!pass || !menu) return;
  if (command == 355) {
    // Exit: the recent files go in before it.
    winFillRecentMenu(menu, position);
    return;
  }
  // The facts are read once a pass, when the first item needs them.
  if (!pass->ready) {
    BaseFacts(&pass->state, &pass->facts);
    pass->ready = 1;
  }
  const uint32_t rule = RuleOf(command);
  if (ReadsTypes(rule) && !pass->typesRead) {
    AddTypeFacts(&pass->state, &pass->facts);
    pass->typesRead = 1;
  }
  if (ReadsFormats(rule) && !pass->formatsRead) {
    AddFormatFacts(&pass->state, &pass->facts);
    pass->formatsRead = 1;
  }
  pass->items.clear();
  winMenuRules(rule, pass->facts, &pass->items);
  for (const MENUITEMSETSTR& i : pass->items) ApplyItem(menu, command, position, i);
  // Object Properties: the OLE verbs of the selected object follow it.
  if (command == 548 || command == 652) winAddOleVerbMenu(menu, position, &pass->state);
}

int32_t winAddOleVerbMenu(GXMENUOBJ* menu, int32_t position, const MENUSTATESTR* s) {
  if (!menu || !s || !s->view || !s->document || !s->document->oleContainer) return 0;
  const VIEWSTR* v = s->view;
  OBJECTSTR* o = v->currentObject;
  GXOLEOBJECT* item = nullptr;
  if (v->selectedCount == 1 && o && o->type == OBJ_OLE)
    item = static_cast<GXOLEOBJECT*>(static_cast<OLEOBJSTR*>(o)->oleObject);
  return gxOleObjAddVerbMenu(s->document->oleContainer, item, menu, position + 1, 632, 636, 1, 631);
}

void winViewInitMenuPopup(VIEWSTR* view, GXMENUOBJ* menu) {
  if (!menu) return;
  MENUPASSSTR pass;
  winBeginMenuPass(view, &pass);
  for (int32_t i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
    if (i >= GetMenuItemCount(menu)) continue;
    winMenuPassItem(&pass, menu, GetMenuItemID(menu, i), i);
  }
}
