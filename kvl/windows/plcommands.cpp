// The playlist commands of a design: the active playlist edited, the
// playlist step of a new document, playlist files loaded for a design, the
// playlist items of the menus, the playlist options of a design and the
// Show Playlist Contents switch.
#include "data/plcommands.h"

#include <string>
#include <vector>

#include "data/playlist.h"
#include "data/plfile.h"
#include "designs/designs.h"
#include "designs/editingtarget.h"
#include "designs/playlistbind.h"
#include "designs/playlistcols.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/view.h"
#include "canvas/objselect.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxwin.h"
#include "gxwin/menustate.h"
#include "edit/playlistshow.h"
#include "edit/plload.h"
#include "text/layout.h"
#include "windows/bgmode.h"
#include "windows/pagewin.h"

namespace {

// Display state bits of a design row: the user chose (then 0x80 hides the
// playlist frames); without the choice 0x100 (the layout's default) hides
// them.
constexpr uint16_t kChosen = 0x40, kHidden = 0x80, kHiddenByDefault = 0x100;
// An object's design flag of a playlist text frame.
constexpr uint32_t kPlaylistFrame = 0x2;

// Only one of the two bits counts at a time. Flags 0x140 mean shown, because the choice (0x40) is
// made and 0x80 is clear, so 0x100 is not looked at. Flags 0x100 alone mean hidden.
bool Hidden(const LABELDESIGNSTR* row) {
  return (row->flags & kChosen) ? (row->flags & kHidden) != 0 : (row->flags & kHiddenByDefault) != 0;
}

// The view's drawing context, held while a step runs.
struct HeldDC {
  // A null view gives a null dc, and the destructor then releases nothing. As a local, the holder
  // lives until its block ends, so in a statement such as "return plChooseForDesign(...)" the
  // whole dialog runs before the release.
  explicit HeldDC(VIEWSTR* v) : view(v), dc(v ? winGetViewDC(v) : nullptr) {}
  ~HeldDC() {
    if (dc) winReleaseViewDC(view);
  }
  VIEWSTR* view;
  HDC dc;
};

// The kind whose options a row shows: its bound playlist's kind, 0 with
// none bound.
int32_t BoundKind(DOCUMENTSTR* d, const LABELDESIGNSTR* row) {
  // The index is checked at both ends because a row without a playlist holds a negative one, and
  // the kind is looked up only for an index inside the document's array.
  return row && d && row->playlist >= 0 && row->playlist < d->playlistCount ? plDocumentPlaylistKind(d, row->playlist)
                                                                            : 0;
}

// The columns are loaded before each lookup, so callers need no order of their own. They test the
// result for null.
const PLAYLISTCOLSTR* OptionTable(int32_t kind) {
  mfLoadPlaylistColumns();
  return mfPlaylistColumnTable(kind);
}

}  // namespace

// Kind -1 leaves the choice to the design: its bound playlist, then its remembered kind, then the
// user. The confirm flag is passed inverted as noCancel, so with confirm 0 a cancelled editor is
// still taken as OK. The result is that of showing the fields, not of the edit.
int32_t plChooseForDesign(VIEWSTR* view, LAYOUTSETSTR* set, int32_t page, int32_t confirm) {
  if (!view || !view->document || !set) return 0;
  if (!plEditPlaylistDialog(view, set, -1, page, confirm ? 0 : 1)) return 0;
  const int32_t shown = plShowPlaylistFields(view, 0, nullptr);
  mfSetDesignPlaylistFields(set, view->document, view, 0, 1);
  view->document->modified = 1;
  return shown;
}

// Step 3 imports for kind 1, does nothing for kind 3 and opens the manager for other kinds. Step 5
// asks first and, on answer 1, goes on as step 4, which acts only for kind 1 and opens the editor
// on page 5, the folder page. Step 6 opens page 7, the database page, for any kind. Other steps
// return 0.
int32_t plNewDocumentPlaylist(VIEWSTR* view, LAYOUTSETSTR* set, int32_t step, int32_t kind) {
  if (!view || !set) return 0;
  if (step == 3) {
    if (kind == 3) return 0;
    HeldDC held(view);
    if (kind == 1) return plImportIntoDesign(mnhWndFrame, view, PL_SOURCE_ASK);
    return plPlaylistManagerCommand(view, set);
  }
  if (step == 5) {
    // How the new playlist is to be filled: 1 from a folder or disc.
    int32_t n = 0;
    GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), PL_DLG_FILL, &n);
    if (!items || n < 1) {
      gxFreeDialogData(items, n);
      return 0;
    }
    const int32_t ok = gxGenDialogBox(gxGetAppRes(), PL_DLG_FILL, view->window, nullptr, items, n, 0);
    // Copied out before the items are freed, since the answer lives in item 0.
    const int64_t answer = items[0].value;
    gxFreeDialogData(items, n);
    if (!ok || answer != 1) return 0;
    step = 4;
  }
  if ((step == 4 && kind == 1) || step == 6) {
    HeldDC held(view);
    return plChooseForDesign(view, set, step == 4 ? 5 : 7, 1);
  }
  return 0;
}

int32_t plLoadPlaylistFile(VIEWSTR* view, const char16_t* file) { return plLoadPlaylistFileFor(view, file, nullptr); }

int32_t plLoadPlaylistFileFor(VIEWSTR* view, const char16_t* file, const char** why) {
  const char* reason = "";
  // A caller that wants no reason gets a local one, so the code below can write through the
  // pointer without testing it.
  if (!why) why = &reason;
  LAYOUTSETSTR* set = view && view->document ? view->document->layoutSet : nullptr;
  if (!mfCurrentDesignRow(view, set)) {
    *why = "the document has no current design";
    return 0;
  }
  mfLoadPlaylistColumns();
  if (!plLoadPlaylistIntoRows(view, file, why)) return 0;
  // The result is not tested: a playlist without a usable background still counts as loaded.
  plApplyBackgroundSection(view);
  mfSetDesignPlaylistFields(set, view->document, view, 0, 1);
  return 1;
}

// Only the document's first playlist is searched. The section must be a plain value (no columns)
// with text in it; otherwise the background stays as it was and 0 comes back.
int32_t plApplyBackgroundSection(VIEWSTR* view) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d || !d->playlists || d->playlistCount <= 0) return 0;
  PLAYLISTSTR& first = d->playlists[0];
  const PLSECTIONSTR* s = plFindSectionByName(u"Background", 0, first.sections, first.sectionCount);
  if (!s || s->columnCount != 0 || !s->value || !s->value[0]) return 0;
  return winApplyBackgroundFile(view, s->value, 0);
}

// Returns the position where the caller goes on: one further for a single item, past the inserted
// options for the heading, and unchanged for a command not handled here.
int32_t plUpdatePlaylistMenu(VIEWSTR* view, LAYOUTSETSTR* set, GXMENUOBJ* menu, uint32_t command, int32_t position) {
  if (!menu) return position;
  DOCUMENTSTR* d = view ? view->document : nullptr;
  LABELDESIGNSTR* row = mfCurrentDesignRow(view, set);
  const bool frame = row && mfCellHasPlaylistFrame(set, view, d) != 0;
  const int32_t kind = mfDesignRowPlaylistKind(d, row);
  const uint32_t byPos = MF_BYPOSITION;
  switch (command) {
    case PL_CMD_SHOW_CONTENTS:
      EnableMenuItem(menu, static_cast<uint32_t>(position), byPos | (frame ? MF_ENABLED : MF_GRAYED));
      CheckMenuItem(menu, static_cast<uint32_t>(position), byPos | (row && !Hidden(row) ? MF_CHECKED : MF_UNCHECKED));
      return position + 1;
    case PL_CMD_SET_CONTENTS:
      EnableMenuItem(menu, static_cast<uint32_t>(position), byPos | (frame && kind > 0 ? MF_ENABLED : MF_GRAYED));
      return position + 1;
    case PL_CMD_OPTION_HEAD:
      break;
    default:
      return position;
  }
  // The option items of an earlier showing go first.
  for (uint32_t id = PL_CMD_OPTION_FIRST; id <= PL_CMD_OPTION_LAST; ++id)
    while (DeleteMenu(menu, id, MF_BYCOMMAND)) {
    }
  // The heading's text is read back first because the modify call below takes the text again along
  // with the grey state and the id.
  char16_t heading[256] = {};
  gxGetMenuString(menu, position, heading, 256);
  gxModifyMenu(menu, static_cast<uint32_t>(position), byPos | MF_GRAYED, PL_CMD_OPTION_HEAD, heading);
  const PLAYLISTCOLSTR* table = frame && kind > 0 ? OptionTable(kind) : nullptr;
  if (!table) return position + 1;
  int32_t at = position + 1;
  // The row cannot be null here: a table exists only when frame is true, and frame needs a row.
  const uint32_t bits = static_cast<uint32_t>(row->columnSets[kind]);
  for (const PLAYLISTCOLUMNSTR& c : table->columns) {
    // The id comes from the column's field, not from its place in the menu, so
    // plTogglePlaylistOption can find the column again from the command alone.
    const uint32_t id = PL_CMD_OPTION_FIRST + static_cast<uint32_t>(c.field);
    if (id > PL_CMD_OPTION_LAST) continue;
    const char16_t* name = plFieldName(kind, c.field, 0);
    const std::u16string text = u"  " + std::u16string(name ? name : u"");
    // The position moves only after a successful insert, so the result stays right when one fails.
    // A heading at 3 with four options inserted returns 8.
    if (gxInsertMenuAt(menu, at, (c.bit & bits) ? MF_CHECKED : MF_UNCHECKED, id, text.c_str())) ++at;
  }
  return at;
}

// The column's bit is flipped and bit 0x1 is always added to what is stored: a set of 0x5 with
// column bit 0x4 is passed on as 0x1. A command that matches no column with a bit returns 0.
int32_t plTogglePlaylistOption(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, int32_t command) {
  LABELDESIGNSTR* row = mfCurrentDesignRow(view, set);
  if (!row) return 0;
  const int32_t kind = BoundKind(document, row);
  const PLAYLISTCOLSTR* table = OptionTable(kind);
  if (!table) return 0;
  for (const PLAYLISTCOLUMNSTR& c : table->columns) {
    if (static_cast<int32_t>(PL_CMD_OPTION_FIRST) + c.field != command || !c.bit) continue;
    const uint32_t bits = static_cast<uint32_t>(row->columnSets[kind]) ^ c.bit;
    return mfSetDesignPlaylistFields(set, document, view, static_cast<int32_t>(bits | 0x1u), 1);
  }
  return 0;
}

int32_t plToggleDesignPlaylist(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view) {
  LABELDESIGNSTR* row = mfCurrentDesignRow(view, set);
  if (!row || !document) return 0;
  // Read before kChosen is set, because that flag changes which bit Hidden looks at. A row at
  // 0x100 is hidden by default and becomes 0x140, shown; a row at 0 becomes 0xC0, hidden.
  const bool hidden = Hidden(row);
  if (view->currentObject && (view->currentObject->designFlags & kPlaylistFrame)) {
    // The pointer is kept because the reset may change the view's current object.
    OBJECTSTR* object = view->currentObject;
    mfResetDesignSelection(view);
    viewSelectObject(view, object, 0);
  }
  row->flags = static_cast<uint16_t>(row->flags | kChosen);
  if (hidden) row->flags = static_cast<uint16_t>(row->flags & ~kHidden);
  else row->flags = static_cast<uint16_t>(row->flags | kHidden);
  document->modified = 1;
  txtReformatDocument(document, view);
  return 1;
}

// The result is 1 only when the display mode changed; a change of columns or of the frame option
// alone is carried out but returns 0.
int32_t plPlaylistOptionsDialog(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view) {
  LABELDESIGNSTR* row = mfCurrentDesignRow(view, set);
  if (!row || !document) return 0;
  const int32_t kind = mfDesignRowPlaylistKind(document, row);
  const PLAYLISTCOLSTR* table = kind > 0 ? OptionTable(kind) : nullptr;
  int32_t n = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), PL_DLG_OPTIONS, &n);
  if (!items || n < 3) {
    gxFreeDialogData(items, n);
    return 0;
  }
  // Item 0: the option entries, the chosen ones as bits of its value.
  std::vector<const char16_t*> names;
  // Entry i of the list, bit i of the item's value and masks[i] belong together. With column bits
  // 0x2, 0 and 0x8 the list has two entries, and ticking only the second gives value 2, which
  // turns back into 0x8.
  std::vector<uint32_t> masks;
  const uint32_t bits = static_cast<uint32_t>(row->columnSets[kind > 0 && kind <= 2 ? kind : 0]);
  int64_t chosen = 0;
  if (table)
    for (const PLAYLISTCOLUMNSTR& c : table->columns) {
      // The limit of 62 entries keeps every shifted bit below the sign bit of the 64-bit value.
      if (!c.bit || names.size() >= 62) continue;
      const char16_t* name = plFieldName(kind, c.field, 0);
      if (c.bit & bits) chosen |= int64_t{1} << names.size();
      names.push_back(name ? name : u"");
      masks.push_back(c.bit);
    }
  // The item borrows the vector's storage, so names must not grow from here on and must outlive
  // the dialog.
  items[0].entries = names.data();
  items[0].entryCount = static_cast<int32_t>(names.size());
  items[0].value = chosen;
  // Item 1: the display mode.
  const int32_t mode = !(row->flags & kChosen) ? 1 : (row->flags & kHidden) ? 3 : 2;
  // Mode 1 follows the layout's default, 2 is shown and 3 hidden by choice: flags 0x100 give 1,
  // 0x40 gives 2 and 0xC0 gives 3.
  items[1].value = mode;
  // Item 2: the inverse of the playlist frames' option (2 mixed).
  int32_t report = 2;
  const int32_t frames = mfSetPlaylistFrameOption(set, view, document, &report, -1);
  if (!frames || report == 2) {
    items[2].flags |= GXDLG_DISABLED;
    items[2].value = 0;
  } else {
    items[2].value = report < 0 ? 2 : (report ? 0 : 1);
  }
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), PL_DLG_OPTIONS, view->window, nullptr, items, n, 0);
  int32_t changed = 0;
  if (ok) {
    const int32_t layout = view->layout;
    const int32_t block = mfBlocksLinked(set) ? -1 : view->block;
    mfForEachDesignRow(set, 20, layout, block, view->design, nullptr);
    const int64_t check = items[2].value;
    // A check left at 2 (mixed) is not written, so frames that differ keep their own settings.
    if (!(items[2].flags & GXDLG_DISABLED) && (check == 0 || check == 1)) {
      int32_t unused = 0;
      mfSetPlaylistFrameOption(set, view, document, &unused, check ? 0 : 1);
    }
    uint32_t newBits = 0;
    for (size_t i = 0; i < masks.size(); ++i)
      if (items[0].value & (int64_t{1} << i)) newBits |= masks[i];
    const int32_t newMode = static_cast<int32_t>(items[1].value);
    if (newMode != mode && newMode >= 1 && newMode <= 3) {
      // Both bits are cleared first, so mode 1 leaves neither set. The layout's default, 0x100, is
      // kept in every mode.
      row->flags = static_cast<uint16_t>(row->flags & ~(kChosen | kHidden));
      if (newMode == 2) row->flags = static_cast<uint16_t>(row->flags | kChosen);
      if (newMode == 3) row->flags = static_cast<uint16_t>(row->flags | kChosen | kHidden);
    }
    // Bit 0x1 is left out of the comparison because it is added on every store: a stored 0x7 with
    // 0x6 ticked counts as unchanged.
    if (kind > 0 && newBits != (bits & ~0x1u))
      mfSetDesignPlaylistFields(set, document, view, static_cast<int32_t>(newBits | 0x1u), 1);
    // The reformat comes last, so it runs with both the new flags and the new columns in place.
    if (newMode != mode && newMode >= 1 && newMode <= 3) {
      document->modified = 1;
      txtReformatDocument(document, view);
      changed = 1;
    }
  }
  gxFreeDialogData(items, n);
  return changed;
}
