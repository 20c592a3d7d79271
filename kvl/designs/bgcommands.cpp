// The Backgrounds menu of a document: a picture file of the user's own,
// the background library browser (libraries, favourites, online and extra
// background libraries), removal, the background shade and the folder list
// of the current picture library; the question for a background library
// whose disc or folder went missing.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/objservices.h"
#include "canvas/objtypes.h"
#include "canvas/picturecreate.h"
#include "designs/bgchoice.h"
#include "designs/bgcommands.h"
#include "designs/bgfolders.h"
#include "designs/bgpreview.h"
#include "designs/chooserblocks.h"
#include "designs/designcmds.h"
#include "designs/designs.h"
#include "designs/drawing.h"
#include "designs/propchange.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/frameservices.h"
#include "doc/layoutset.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/fileops.h"
#include "gxmemman/findfile.h"
#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/folderbrowse.h"
#include "gxwin/gxwin.h"
#include "gxwin/scrollbar.h"
#include "kvos/fileio.h"
#include "kvos/trace.h"
#include "kvos/utf.h"
#include "stocks/layoutgeom.h"

namespace {

// The browser dialog serves both the background and the clip-art browser. Both rely on its item
// order: places in item 0, folders in item 1, pictures in item 2 and the preview page in item 3.
constexpr uint32_t kBrowserDialog = 1122, kFolderListDialog = 1121, kMissingFolderDialog = 1062;
constexpr uint32_t kStrBrowseTitle = 1934, kStrShadeTitle = 1527, kStrFavourites = 1658, kStrStandard = 1657,
                   kStrOnline = 1785, kStrFavouriteFolder = 1630, kStrInsertDisc = 1654, kStrInsertIntoDrive = 1524,
                   kStrProduct = 900, kStrAddFavourite = 1627, kStrRemoveFavourite = 1628;
// Set in an item's flags to disable it; the favourites button carries it while no picture is
// selected.
constexpr uint32_t kItemDisabled = 0x100000;
// The browser's favourites button (control 200) is item 4 of its dialog.
constexpr int32_t kFavouriteItem = 4;
// The missing-library question's Browse button and the pressed notification.
constexpr int32_t kControlBrowse = 11, kPressed = 5;

// The buffer starts empty, so a string that cannot be loaded, or is empty, yields the fallback.
std::u16string Str(uint32_t id, const char16_t* fallback) {
  char16_t text[261] = {};
  gxLoadString(nullptr, id, text, 261);
  return text[0] ? text : fallback;
}

// The list ends with an empty string, so the walk stops at the first one. A string with embedded
// terminators can be passed through c_str() as long as its closing empty string is included.
std::vector<std::u16string> Split(const char16_t* list) {
  std::vector<std::u16string> out;
  for (const char16_t* p = list; p && *p; p += kvos::U16Len(p) + 1) out.emplace_back(p);
  return out;
}

// Adds a separator only when the folder lacks one: "/bg" and "/bg/" both give "/bg/Sky". An empty
// folder gives the bare name, not a path from the root.
std::u16string Join(const std::u16string& folder, std::u16string_view name) {
  std::u16string out = folder;
  if (!out.empty() && out.back() != u'/' && out.back() != u'\\') out += u'/';
  return out + std::u16string(name);
}

// The view's current cell.
struct Cell {
  LAYOUTSETSTR* set = nullptr;
  BLOCKSTR* block = nullptr;
  LABELDESIGNSTR* row = nullptr;
  MFDESIGNSTR* adaptive = nullptr;
  int32_t layout = 0, blockIndex = -1, side = 0;
  // The adaptive design is not part of the test, so a cell can be ok with a null adaptive, and the
  // commands pass it on as it is.
  bool ok() const { return set && block && row; }
};

// Collects what the commands need about the view's current side. A set that is given takes
// precedence over the document's own. A negative block or a design out of range leaves block or
// row null, which callers find out through ok().
Cell CellOf(VIEWSTR* view, LAYOUTSETSTR* set = nullptr) {
  Cell c;
  if (!view || !view->document) return c;
  c.set = set ? set : view->document->layoutSet;
  c.layout = view->layout;
  c.blockIndex = view->block;
  // Any side other than 1 counts as side 0, so the value can index the two sides of a row.
  c.side = view->side == 1 ? 1 : 0;
  c.block = view->block >= 0 ? mfBlock(c.set, view->layout, view->block) : nullptr;
  if (c.block && view->design >= 0 && view->design < c.block->designCount && c.block->rows)
    c.row = &c.block->rows[view->design];
  c.adaptive = mfBlockDesign(c.set, view->layout, view->block);
  return c;
}

// Refreshes both places that show the background: the document window, when there is one, and the
// design panel.
void Repaint(VIEWSTR* view) {
  if (view && view->window) InvalidateRect(view->window, nullptr, 1);
  winFillDesignPanel(view, 1, 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// A picture file of the user's own.

int32_t artChooseBackgroundFile(VIEWSTR* view, LAYOUTSETSTR* set) {
  Cell c = CellOf(view, set);
  if (!c.ok()) return 0;
  char16_t path[261] = {};
  int32_t embed = 0, format = -1;
  if (!dlgOpenPicture(view->window, view->document, view, path, &embed, &format, 1, -1, kStrBrowseTitle, nullptr))
    return 0;
  // Placement 0 and keep 0 leave the placement to the picture's name. With linked blocks, a
  // picture whose name is not that of a layout background stays on this side alone.
  if (!mfSetBackground(c.set, c.adaptive, c.block, c.blockIndex, c.row, c.side, path, 0, 100, 100, 0, 0, 0, nullptr,
                       c.layout)) {
    // The file read as a picture; the design it was chosen for is gone.
    std::fprintf(stderr, "%s: the background \"%s\" cannot be set: the label has no design to take it\n",
                 program_invocation_short_name, kvos::ToUtf8(path).c_str());
    return 0;
  }
  Repaint(view);
  return 1;
}

// ---------------------------------------------------------------------------
// Colour and removal.

void artSetBackgroundColour(VIEWSTR* view, LAYOUTSETSTR* set, const uint8_t* colour) {
  Cell c = CellOf(view, set);
  if (!c.ok()) return;
  const bool linked = mfBlocksLinked(c.set) != 0;
  // Linked blocks are all coloured, on both sides. Otherwise the loop runs once, for the view's
  // block and side.
  const int32_t blocks = linked ? std::min<int32_t>(stkBlockCount(c.set, c.layout), LAYOUT_MAX_BLOCKS) : 1;
  const int32_t savedBlock = view->block;
  for (int32_t n = 0; n < blocks; ++n) {
    // In the unlinked case n is 0 and serves only as a counter; the block comes from the cell.
    const int32_t b = linked ? n : c.blockIndex;
    BLOCKSTR* block = mfBlock(c.set, c.layout, b);
    // A linked block that lacks the view's current design is skipped, and the others still get the
    // colour.
    if (!block || view->design < 0 || view->design >= block->designCount || !block->rows) continue;
    LABELDESIGNSTR* row = &block->rows[view->design];
    MFDESIGNSTR* adaptive = mfBlockDesign(c.set, c.layout, b);
    for (int32_t s = linked ? 0 : c.side; s <= (linked ? 1 : c.side); ++s) {
      mfSetSideColour(c.set, adaptive, b, row, s, colour);
      // The scheme is applied after the colour is stored, so that it works from the new one.
      mfApplyColourScheme(c.set, row, adaptive, b, c.layout, s, row->sides[s].flags);
    }
    if (adaptive) {
      // The view points at the changed block only while the change is announced, once for a block
      // after its sides are done, and goes back at once. The next round and the caller rely on the
      // old value.
      view->block = b;
      mfDispatchPropertyChange(c.set, view->document, view, nullptr, MFCMD_BACKGROUND, -1);
      view->block = savedBlock;
    }
  }
}

int32_t artSetBackgroundShade(VIEWSTR* view) {
  Cell c = CellOf(view);
  if (!c.ok()) return 0;
  // Zeroed, so the shade dialog starts from zero bytes when the side has no colour of its own.
  SHADESTR shade{};
  uint8_t current[6] = {};
  // The colour travels as the first 6 bytes of the shade record, here and again on the way back. A
  // change to the start of SHADESTR would break both copies.
  if (mfGetSideColour(c.adaptive, c.blockIndex, c.row, c.side, current)) std::memcpy(&shade, current, 6);
  if (!dlgShades(view->document, view->window, kStrShadeTitle, &shade, nullptr, 0)) return 0;
  uint8_t chosen[6];
  std::memcpy(chosen, &shade, 6);
  artSetBackgroundColour(view, c.set, chosen);
  Repaint(view);
  // The answer is 0 after a change as well as after a cancelled dialog.
  return 0;
}

int32_t artRemoveBackground(VIEWSTR* view) {
  Cell c = CellOf(view);
  if (!c.ok()) return 0;
  // The null colour goes through the same loop as a chosen one, so with linked blocks it reaches
  // both sides of each block that has the design.
  artSetBackgroundColour(view, c.set, nullptr);
  // A null path is the request to remove the picture, which mfSetBackground also carries to the
  // linked blocks.
  mfSetBackground(c.set, c.adaptive, c.block, c.blockIndex, c.row, c.side, nullptr, 0, 100, 100, 0, 0, 0, nullptr,
                  c.layout);
  Repaint(view);
  winRefreshBlocks(view, c.layout);
  return 0;
}

// ---------------------------------------------------------------------------
// Favourites and background libraries.

std::u16string artFavouritesFolder() {
  const std::u16string name = Str(kStrFavouriteFolder, u"favorite");
  const std::u16string user = mfUserArtFolder();
  // Without a user folder the favourites lie directly below the background root.
  if (user.empty()) return Join(mfBackgroundRoot(), name);
  const std::u16string folder = Join(user, name);
  // Only a folder that does not exist yet is filled, from the favourites below the background root
  // or else left empty. Once it exists it is not filled again, so a favourite that was removed
  // does not come back.
  if (!gxDirExists(folder.c_str())) {
    const std::u16string shipped = Join(mfBackgroundRoot(), name);
    if (gxDirExists(shipped.c_str())) artCopyBackgroundLibrary(folder.c_str(), shipped.c_str());
    else gxCreateDirectoryRecursive(folder.c_str());
  }
  return folder;
}

namespace {

// Reports to both the error output and the trace, as the favourite functions have no dialog to
// show a failure in.
void FavouriteFailed(const char* why, const std::u16string& file) {
  const std::string text = std::string("backgrounds: ") + why + ": " + kvos::ToUtf8(file);
  std::fprintf(stderr, "%s\n", text.c_str());
  kvos::Trace(text);
}

}  // namespace

int32_t artIsFavourite(const char16_t* file, const char16_t* favourites) {
  if (!file || !favourites) return 0;
  char16_t name[261] = {};
  // Only the file name counts, not the folder it came from: "/a/Sky.jpg" is a favourite as soon as
  // the favourites hold any "Sky.jpg".
  gxGetFileName(file, name);
  return gxFileExists(Join(favourites, name).c_str()) ? 1 : 0;
}

// Sets the button's text and state for the selected picture. The answer is 1 when pressing it
// would remove a favourite, and 0 when it would add one or nothing is selected.
int32_t artUpdateFavouriteButton(GXGENDIALOGSTR* button, const char16_t* selected, const char16_t* favourites) {
  if (!button) return 0;
  const bool chosen = selected && *selected;
  const int32_t remove = chosen && favourites && *favourites && artIsFavourite(selected, favourites) ? 1 : 0;
  if (button->text && button->textSize > 0) {
    const std::u16string text = remove ? Str(kStrRemoveFavourite, u"Remove from favorites")
                                       : Str(kStrAddFavourite, u"Add to favorites");
    gxCopyString(button->text, text.c_str(), button->textSize);
  }
  // Only the disabled bit changes; the item's other flags are kept.
  button->flags = chosen ? (button->flags & ~kItemDisabled) : (button->flags | kItemDisabled);
  button->flags |= GXDLG_CHANGED;
  return remove;
}

// The answer is whether the picture is a favourite after the call. A removal that fails therefore
// gives 1, and a copy that fails gives 0.
int32_t artToggleFavourite(const char16_t* file, const char16_t* favourites) {
  if (!file || !favourites) return 0;
  char16_t name[261] = {};
  gxGetFileName(file, name);
  const std::u16string copy = Join(favourites, name);
  if (gxFileExists(copy.c_str())) {
    // Designs showing the favourite keep their picture: a temporary copy.
    // Without one the favourite stays, or those designs would lose it.
    char16_t temp[261] = {};
    if (!gxGetTempFileName(nullptr, 261, temp) || !gxCopyNamedFile(copy.c_str(), temp, 0)) {
      FavouriteFailed("the favourite cannot be removed: no temporary copy of it can be made for the designs showing it",
                      copy);
      return 1;
    }
    // Designs are moved to the temporary copy before the favourite is deleted; in the other order
    // they would name a file that is already gone. The null set means every open document.
    artReplacePictureEverywhere(nullptr, temp, copy.c_str());
    if (!gxRemoveFile(copy.c_str(), 1)) FavouriteFailed("the favourite cannot be removed", copy);
    // Asks the disk instead of trusting the removal, so the answer fits the state the button will
    // show next.
    return gxFileExists(copy.c_str()) ? 1 : 0;
  }
  // Makes sure the folder is there, since it may have been removed since the last use.
  gxCreateDirectoryRecursive(favourites);
  if (!gxCopyNamedFile(file, copy.c_str(), 0)) {
    FavouriteFailed("the picture cannot be copied to the favourites", copy);
    return 0;
  }
  return 1;
}

// Changes file names only: no picture is loaded again, and the sides' background names stay as
// they are.
void artReplacePictureEverywhere(LAYOUTSETSTR* only, const char16_t* newPath, const char16_t* oldPath) {
  if (!newPath || !oldPath) return;
  // Visits both sides of all designs in a layout set. Sides without a picture are skipped, and so
  // are pictures with a data position, which are read from the document file rather than from the
  // old path.
  auto visit = [&](LAYOUTSETSTR* set) {
    for (int32_t l = 0; set && l < set->layoutCount && l < LAYOUTSET_MAX_LAYOUTS; ++l)
      for (int32_t b = 0; set->blocks[l] && b < LAYOUT_MAX_BLOCKS; ++b) {
        BLOCKSTR& block = set->blocks[l][b];
        for (int32_t k = 0; block.rows && k < block.designCount; ++k)
          for (LABELSIDESTR& s : block.rows[k].sides)
            if ((s.flags & MFSIDE_PICTURE) && !s.picture.dataPosition &&
                gxCompareStrings(s.picture.fileName, oldPath, TRUE) == 0)
              gxCopyString(s.picture.fileName, newPath, 261);
      }
  };
  if (only) {
    // With a set given, neither the stock chooser nor other documents are touched.
    visit(only);
    return;
  }
  // The open stock chooser's background blocks (the template previews).
  mfBackgroundRenamed(oldPath, newPath);
  // Every open document once.
  std::vector<LAYOUTSETSTR*> seen;
  // Bounds the walk along the views, so that a list that loops back on itself still ends.
  int32_t guard = 0;
  for (VIEWSTR* v = artFirstViewHook ? artFirstViewHook() : nullptr; v && guard < 100000; v = v->next, ++guard) {
    LAYOUTSETSTR* set = v->document ? v->document->layoutSet : nullptr;
    // Several views can belong to one document, so sets already visited are remembered and passed
    // over.
    if (!set || std::find(seen.begin(), seen.end(), set) != seen.end()) continue;
    seen.push_back(set);
    visit(set);
  }
}

int32_t artCopyBackgroundLibrary(const char16_t* destination, const char16_t* source) {
  if (!destination || !source) return 0;
  gxCreateDirectoryRecursive(destination);
  const std::u16string ini = Join(source, u"backgrnd.ini");
  // The section file goes along with the pictures, so that the copy has the same sections as the
  // source.
  if (gxFileExists(ini.c_str())) gxCopyNamedFile(ini.c_str(), Join(destination, u"backgrnd.ini").c_str(), 0);
  std::vector<MFBGINIPAIR> pairs;
  std::string bytes;
  // A missing or unreadable section file leaves pairs empty, and the whole source folder is copied
  // below.
  if (kvos::ReadFileCapped(kvos::NativePath(ini), MF_BGINI_MAX_BYTES, &bytes))
    mfParseBackgroundIni(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &pairs);
  std::vector<std::u16string> done;
  for (const MFBGINIPAIR& p : pairs) {
    // A folder name of the library's file stays inside the library.
    if (p.folder.empty() || p.folder[0] == u'/' || p.folder[0] == u'\\' || p.folder.find(u"..") != std::u16string::npos)
      continue;
    // Several sections may name the same folder; it is copied once.
    if (std::find(done.begin(), done.end(), p.folder) != done.end()) continue;
    done.push_back(p.folder);
    gxCopyDir(Join(source, p.folder).c_str(), Join(destination, p.folder).c_str(), 1);
  }
  // A library without sections is its own pictures.
  if (pairs.empty()) gxCopyDir(source, destination, 1);
  // 1 says that both names were given. The outcome of the single copies does not enter into it.
  return 1;
}

// Finds a folder in a library: 0 for one of the roots themselves, the position in folderNames for
// a folder below a root, and -1 when no root holds it or the library does not list it.
int32_t artFolderIndexInList(const char16_t* folder, const char16_t* roots, const MFPICLIBSTR* library) {
  if (!folder || !library) return -1;
  const std::u16string f = folder;
  for (const std::u16string& root : Split(roots)) {
    // Trailing separators are removed from the root first, so "/bg" and "/bg/" compare alike and
    // the lengths below count the name only.
    std::u16string r = root;
    while (!r.empty() && (r.back() == u'/' || r.back() == u'\\')) r.pop_back();
    if (f.size() <= r.size() + 1 && gxCompareStrings(f.substr(0, r.size()).c_str(), r.c_str(), TRUE) == 0) return 0;
    if (f.size() > r.size() + 1 && gxCompareStrings(f.substr(0, r.size()).c_str(), r.c_str(), TRUE) == 0) {
      // With the root "/bg", the folder "/bg/Sky/" leaves "Sky/" and then "Sky", which is looked
      // up among the folder names. If it is not there, the next root is tried.
      std::u16string rest = f.substr(r.size() + 1);
      while (!rest.empty() && (rest.back() == u'/' || rest.back() == u'\\')) rest.pop_back();
      // Entry 0 stands for the root and was answered above, so the search begins at 1.
      for (size_t j = 1; j < library->folderNames.size(); ++j)
        if (gxCompareStrings(rest.c_str(), library->folderNames[j].c_str(), TRUE) == 0) return static_cast<int32_t>(j);
    }
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Extra background libraries (section "BackgroundDirs").

std::vector<ARTBGLIBSTR> artExtraLibraries() {
  std::vector<ARTBGLIBSTR> out;
  // A missing or negative number gives no libraries, and a larger one is cut at 64.
  const int32_t n = std::clamp(gxGetCfgInt(u"BackgroundDirs", u"Number", 0), 0, 64);
  // The keys count from 1: the first library is read from Name1, CDName1 and so on, but lies at
  // index 0 of the result.
  for (int32_t i = 1; i <= n; ++i) {
    ARTBGLIBSTR lib{};
    const std::u16string k = kvos::ToUtf16(std::to_string(i));
    gxGetCfgString(u"BackgroundDirs", (u"Name" + k).c_str(), u"", lib.name, 128);
    gxGetCfgString(u"BackgroundDirs", (u"CDName" + k).c_str(), u"", lib.cdName, 128);
    gxGetCfgString(u"BackgroundDirs", (u"FileMarker" + k).c_str(), u"", lib.fileMarker, 261);
    gxGetCfgString(u"BackgroundDirs", (u"BasePath" + k).c_str(), u"", lib.basePath, 261);
    gxGetCfgString(u"BackgroundDirs", (u"SubDir" + k).c_str(), u"", lib.subDir, 261);
    // A library that does not say is taken as mountable, which keeps it in the browser's list even
    // while its folder is missing.
    lib.mountable = gxGetCfgInt(u"BackgroundDirs", (u"Mountable" + k).c_str(), 1);
    out.push_back(lib);
  }
  return out;
}

namespace {

struct MissingFolderState {
  ARTBGLIBSTR* library;
  GXGENDIALOGSTR* items;
};

// Browse (control 11, pressed): the folder browser starts at the typed
// path, titled with string 1524 naming the product; a folder chosen
// replaces the typed path, a cancelled browser leaves it.
LRESULT MissingFolderProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // The low word of wParam holds the control and the next word the notification; anything but a
  // press of Browse is left alone.
  if (message != WM_COMMAND || (wParam & 0xFFFF) != kControlBrowse || ((wParam >> 16) & 0xFFFF) != kPressed) return 0;
  auto* state = reinterpret_cast<MissingFolderState*>(lParam);
  if (!state || !state->items || !state->items[0].text) return 0;
  std::u16string title = Str(kStrInsertIntoDrive, u"Please Insert the %s into the Drive/Path below");
  const size_t at = title.find(u"%s");
  // Only the first %s is replaced, and a translated text without one is shown as it is.
  if (at != std::u16string::npos) title.replace(at, 2, Str(kStrProduct, u""));
  char16_t chosen[261] = {};
  if (!gxBrowseForFolder(dialog, title.c_str(), state->items[0].text, chosen, 261)) return 0;
  // Item 0 is the path field. Its text is what artAskMissingFolder reads once the dialog is
  // confirmed.
  gxCopyString(state->items[0].text, chosen, state->items[0].textSize);
  state->items[0].flags |= GXDLG_CHANGED;
  return 1;
}

}  // namespace

// Asks for the folder of a library that cannot be found and puts the answer in the library's
// basePath. 0 means that the dialog was cancelled or could not be loaded; basePath is then
// unchanged.
int32_t artAskMissingFolder(ARTBGLIBSTR* library, HWND owner) {
  if (!library) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(nullptr, kMissingFolderDialog, &count);
  // The dialog must bring two text items: the path field first, the question second.
  if (!items || count < 2 || !items[0].text || !items[1].text) {
    if (items) gxFreeDialogData(items, count);
    return 0;
  }
  gxCopyString(items[0].text, library->basePath, items[0].textSize);
  // The question names the library's disc.
  const std::u16string pattern = Str(kStrInsertDisc, u"Please put the %s in the drive below.");
  std::u16string text = pattern;
  const size_t at = text.find(u"%s");
  if (at != std::u16string::npos) text.replace(at, 2, library->cdName);
  gxCopyString(items[1].text, text.c_str(), items[1].textSize);
  MessageBeep(0x30);
  // Lives on the stack, which is enough because the dialog has finished when gxGenDialogBox
  // returns.
  MissingFolderState state{library, items};
  const int32_t ok = gxGenDialogBox(nullptr, kMissingFolderDialog, owner, MissingFolderProc, items, count,
                                    reinterpret_cast<intptr_t>(&state));
  // The text is read before the dialog data is freed. The new path reaches only the caller's
  // record; nothing here writes it to the settings.
  if (ok) gxCopyString(library->basePath, items[0].text, 261);
  gxFreeDialogData(items, count);
  return ok ? 1 : 0;
}

int32_t docAskMissingPicture(HWND, GXPICSTR*, GXPICSTR*) { return 0; }

int32_t artCheckMountedLibrary(ARTBGLIBSTR* library, HWND owner, int32_t ask) {
  if (!library) return 0;
  // Checks again after each answer, so a wrong folder brings the question back. The count ends the
  // exchange after 100 rounds.
  for (int32_t guard = 0; guard < 100; ++guard) {
    const std::u16string marker = Join(library->basePath, library->fileMarker);
    // A library without a marker file has nothing to check and counts as present.
    if (!library->fileMarker[0] || gxFileExists(marker.c_str())) return 1;
    // A dialog nobody is there to answer would confirm the same path for
    // ever: ask only when someone can.
    if (!ask || gxDialogAnsweredByDefault(kMissingFolderDialog) || !artAskMissingFolder(library, owner)) return 0;
  }
  return 0;
}

// Joins the library's base path and subfolder and lists the background folders there for the type.
// The list returned is the caller's to free with vmFree; null comes back when there is no library
// or the two parts cannot be joined.
char16_t* artLibraryFolders(ARTBGLIBSTR* library, const char16_t* type) {
  if (!library) return nullptr;
  char16_t resolved[261] = {};
  if (!gxAppendToPath(library->basePath, resolved, library->subDir)) return nullptr;
  char16_t full[261] = {};
  gxGetFullPath(full, resolved);
  // The joined path serves when no full path could be made from it.
  return mfBackgroundFolders(full[0] ? full : resolved, type);
}

// n counts the extra libraries from 1, the same number a browser root keeps in its library field.
// On success result holds the first of the library's folders; on failure it is empty.
int32_t artLibraryFolderCallback(HWND window, int32_t n, char16_t* result, const char16_t* type, int32_t ask) {
  if (result) result[0] = 0;
  std::vector<ARTBGLIBSTR> extra = artExtraLibraries();
  if (!result || n < 1 || n > static_cast<int32_t>(extra.size())) return 0;
  ARTBGLIBSTR& library = extra[static_cast<size_t>(n - 1)];
  // The check comes before the listing because the user's answer may change basePath, from which
  // the folders are built.
  if (!artCheckMountedLibrary(&library, window, ask)) return 0;
  char16_t* folders = artLibraryFolders(&library, type);
  const std::vector<std::u16string> list = Split(folders);
  vmFree(folders);
  // A first folder too long for result counts as a failure, not as a shortened path.
  if (list.empty() || list.front().size() >= 261) return 0;
  gxCopyString(result, list.front().c_str(), 261);
  return 1;
}

// ---------------------------------------------------------------------------
// The background browser.

namespace {

// One place offered in the browser's first list. The library field is the number of an extra
// library counted from 1, or 0 for a place that needs no marker check.
struct Root {
  std::u16string folders;  // a folder list, terminators included
  std::u16string label;
  int32_t mountable = 0, forced = 0, library = 0;
};

// The state of one browser run, handed to the dialog procedure as its parameter. It must outlive
// the dialog, since the items point into its vectors.
struct Browser {
  std::vector<Root> roots;
  // These vectors own the texts, and the pointer vectors below refer to them. Whenever the texts
  // change, the pointers must be built again before the dialog uses them.
  std::vector<std::u16string> rootTexts, folderTexts, pictureTexts;
  std::vector<const char16_t*> rootPtrs, folderPtrs, picturePtrs;
  // Translates a row of the picture list into an index of the library, as a folder filter or an
  // unreadable picture leaves gaps between the two.
  std::vector<int32_t> pictures;  // library picture indexes shown
  MFPICLIBSTR* library = nullptr;
  std::u16string favourites;
  // The number of the control that was pressed, or 0; the browser functions turn it into their
  // answer after the dialog has ended.
  int32_t pressed = 0;
  bool favouritesChanged = false;
  HWND owner = nullptr;
  const char16_t* type = u"";
  GXGENDIALOGSTR* items = nullptr;  // the dialog's, while it runs
  const ARTPREVIEWSTR* shape = nullptr;  // the label the previews are drawn for
  int32_t itemCount = 0;                 // items of the dialog
};

// The first picture of the page of previews that holds the selected one.
int32_t PageFirst(const GXGENDIALOGSTR* items) {
  constexpr int64_t per = ART_PREVIEW_COLUMNS * ART_PREVIEW_ROWS;
  // No selection is -1 and shows the first page. If a page held 12 cells, selection 17 would give
  // 17 / 12 * 12 = 12 as its first picture.
  const int64_t selected = std::max<int64_t>(items[2].value, 0);
  return static_cast<int32_t>(selected / per * per);
}

// The page of previews: each picture of the page in its cell, in the
// label's shape; a picture that cannot be read leaves its cell empty.
void DrawPreviews(Browser* b, GXDLGNOTIFYSTR* n) {
  if (!n->dc) return;
  // The whole area is cleared first, so cells that stay empty do not show the previous page.
  HBRUSH white = gxCreateSolidBrush(0xFFFFFF);
  gxFillRect(n->dc, &n->rect, white);
  gxDeleteBrush(white);
  const int32_t first = PageFirst(n->items);
  for (int32_t k = 0; k < ART_PREVIEW_COLUMNS * ART_PREVIEW_ROWS; ++k) {
    const int64_t index = int64_t{first} + k;
    if (!b->library || index >= static_cast<int64_t>(b->pictures.size())) break;
    // The cell gives a row of the list, and the list gives the library index under which folder
    // and file name are stored.
    const size_t p = static_cast<size_t>(b->pictures[static_cast<size_t>(index)]);
    // Nothing is put between the two parts, so the entries of pictureFolders must bring their own
    // final separator.
    const std::u16string path = b->library->pictureFolders[p] + b->library->fileNames[p];
    // The remainder gives the column and the quotient the row: with 4 columns, cell 5 would be
    // column 1 of row 1, both counted from 0.
    const int32_t x = n->rect.left + k % ART_PREVIEW_COLUMNS * ART_PREVIEW_CELL;
    const int32_t y = n->rect.top + k / ART_PREVIEW_COLUMNS * ART_PREVIEW_CELL;
    // Leaves 4 units free on each side, so neighbouring previews do not touch.
    const RECT cell{x + 4, y + 4, x + ART_PREVIEW_CELL - 4, y + ART_PREVIEW_CELL - 4};
    ARTPREVIEWSTR plain;
    if (!b->shape) {
      // No label: the picture in its own proportions.
      int32_t w = 0, h = 0;
      // The picture's own size takes the place of the label's. Without a usable size the cell is
      // skipped and the loop goes on.
      if (!gxPicPreviewSize(artBackgroundThumbnail(path.c_str()), &w, &h) || w <= 0 || h <= 0) continue;
      plain.labelWidth = w;
      plain.labelHeight = h;
      plain.askPlacement = 0;
    }
    artDrawBackgroundPreview(n->dc, &cell, path.c_str(), b->shape ? b->shape : &plain);
  }
}

// A click on the page of previews selects the picture of its cell.
void UpdateFavourite(const Browser* b, GXGENDIALOGSTR* items);

void ClickPreview(Browser* b, GXDLGNOTIFYSTR* n) {
  const int32_t column = n->point.x / ART_PREVIEW_CELL, row = n->point.y / ART_PREVIEW_CELL;
  // The sign of the point itself is tested, because the division rounds towards zero and a point
  // just left of the area would land in column 0.
  if (n->point.x < 0 || n->point.y < 0 || column >= ART_PREVIEW_COLUMNS || row >= ART_PREVIEW_ROWS) return;
  const int64_t index = int64_t{PageFirst(n->items)} + row * ART_PREVIEW_COLUMNS + column;
  // Cells after the last picture of the last page are empty, and a click there leaves the
  // selection as it is.
  if (index >= static_cast<int64_t>(b->pictures.size())) return;
  n->items[2].value = index;
  n->items[2].flags |= GXDLG_CHANGED;
  UpdateFavourite(b, n->items);
}

// Takes the list's full size, since building a string from the pointer alone would stop after the
// first folder.
std::u16string ListOf(const char16_t* list) { return std::u16string(list, static_cast<size_t>(mfMultiStringSize(list))); }

// Takes over the folder list and frees it whether or not the place is added, so a caller must pass
// a copy of anything it still needs. A place appears when one of its folders exists, or without
// that when it is mountable or forced.
void artAddBrowseRoot(Browser* b, char16_t* folders, const std::u16string& label, int32_t mountable, int32_t forced,
             int32_t library) {
  if (!folders) return;
  bool exists = false;
  for (const auto& f : Split(folders))
    if (gxDirExists(f.c_str())) exists = true;
  if (exists || mountable || forced) b->roots.push_back(Root{ListOf(folders), label, mountable, forced, library});
  vmFree(folders);
}

// The picture selected in the list, or "".
std::u16string SelectedFile(const Browser* b, const GXGENDIALOGSTR* items) {
  // The selection can be -1 or outlive a shorter list, so it is checked against the rows shown
  // before it is used as an index.
  if (!b->library || items[2].value < 0 || items[2].value >= static_cast<int64_t>(b->pictures.size())) return u"";
  const size_t p = static_cast<size_t>(b->pictures[static_cast<size_t>(items[2].value)]);
  return b->library->pictureFolders[p] + b->library->fileNames[p];
}

// The favourites button follows the selection (a browser whose dialog has
// no such item has none).
void UpdateFavourite(const Browser* b, GXGENDIALOGSTR* items) {
  // The button is item 4, so the dialog needs at least five items to have one.
  if (b->itemCount > kFavouriteItem)
    artUpdateFavouriteButton(&items[kFavouriteItem], SelectedFile(b, items).c_str(), b->favourites.c_str());
}

// Rebuilds the picture list for one folder of the current library. Folder 0 shows all its
// pictures, a higher number those within that folder. The selection is cleared, so a caller that
// wants one sets it afterwards.
void FillPictures(Browser* b, GXGENDIALOGSTR* items, int32_t folder) {
  b->pictures.clear();
  b->pictureTexts.clear();
  for (size_t i = 0; b->library && i < b->library->fileNames.size(); ++i) {
    if (folder > 0 && !mfFolderWithin(b->library, folder, b->library->pictureFolder[i])) continue;
    // A picture that cannot be read is left out (its thumbnail says so):
    // it is neither offered nor taken into the document.
    const std::u16string path = b->library->pictureFolders[i] + b->library->fileNames[i];
    if (!artBackgroundThumbnail(path.c_str())) continue;
    char16_t text[261] = {};
    artBrowseItemNames(b->library->fileNames[i].c_str(), text, nullptr);
    b->pictures.push_back(static_cast<int32_t>(i));
    b->pictureTexts.emplace_back(text);
  }
  b->picturePtrs.clear();
  // The pointers are collected only after the last text is in, because a growing vector moves its
  // strings and would leave earlier pointers dangling.
  for (const auto& t : b->pictureTexts) b->picturePtrs.push_back(t.c_str());
  items[2].entries = b->picturePtrs.data();
  items[2].entryCount = static_cast<int32_t>(b->picturePtrs.size());
  items[2].value = -1;
  UpdateFavourite(b, items);
}

// Switches the browser to another place: finds its library, fills the folder list and then the
// picture list. A place out of range or without folders leaves both lists empty.
void FillFolders(Browser* b, GXGENDIALOGSTR* items, int32_t root, int32_t folder) {
  b->library = nullptr;
  if (root >= 0 && root < static_cast<int32_t>(b->roots.size())) {
    Root& r = b->roots[static_cast<size_t>(root)];
    if (r.library > 0) {
      // An extra library on removable media: its marker file must be there
      // (the user is asked for the library's folder while it is not); the
      // folder it was listed with stays, unless it is gone (a library found
      // at another place).
      char16_t found[261] = {};
      if (artLibraryFolderCallback(b->owner, r.library, found, b->type, 1)) {
        bool exists = false;
        for (const auto& f : Split(r.folders.c_str()))
          if (gxDirExists(f.c_str())) exists = true;
        // A list needs its closing empty string, so the single folder found gets two terminators.
        if (!exists) r.folders = std::u16string(found) + u'\0' + u'\0';
      } else {
        // The user gave no folder for the library, so the place shows empty lists and is checked
        // again when it is next chosen.
        r.folders.clear();
      }
    }
    if (!r.folders.empty()) b->library = mfPictureLibrary(mfLibraryNumber(r.folders.c_str()));
  }
  b->folderTexts.clear();
  if (b->library) b->folderTexts = b->library->folderNames;
  b->folderPtrs.clear();
  for (const auto& t : b->folderTexts) b->folderPtrs.push_back(t.c_str());
  items[1].entries = b->folderPtrs.data();
  items[1].entryCount = static_cast<int32_t>(b->folderPtrs.size());
  // An item change passes -1, which lands on folder 0, as does a number beyond the library's
  // folders.
  items[1].value = b->library && folder >= 0 && folder < items[1].entryCount ? folder : 0;
  FillPictures(b, items, static_cast<int32_t>(items[1].value));
}

// The root and library folder that hold a remembered folder: the browser
// opens there (the first root whose folder begins it). 0 when no root does.
bool OpenAtFolder(Browser* b, GXGENDIALOGSTR* items, const std::u16string& remembered) {
  if (remembered.empty()) return false;
  for (size_t i = 0; i < b->roots.size(); ++i)
    for (const auto& f : Split(b->roots[i].folders.c_str())) {
      std::u16string r = f;
      while (!r.empty() && (r.back() == u'/' || r.back() == u'\\')) r.pop_back();
      // The unit after the shared part must be a separator or the end: "/bg" holds "/bg/Sky" and
      // "/bg" itself, but not "/bgold".
      if (r.empty() || remembered.size() < r.size() ||
          gxCompareStrings(remembered.substr(0, r.size()).c_str(), r.c_str(), TRUE) != 0 ||
          (remembered.size() > r.size() && remembered[r.size()] != u'/' && remembered[r.size()] != u'\\'))
        continue;
      items[0].value = static_cast<int32_t>(i);
      // The place is filled first, because the folder's number can only be looked up in the
      // library this loads. The lists are filled a second time only when the folder lies below the
      // root.
      FillFolders(b, items, static_cast<int32_t>(i), 0);
      const int32_t folder = artFolderIndexInList(remembered.c_str(), b->roots[i].folders.c_str(), b->library);
      if (folder > 0) FillFolders(b, items, static_cast<int32_t>(i), folder);
      return true;
    }
  // Nothing has been changed when no place matches, so the caller's earlier choice stays on
  // screen.
  return false;
}

// The user folders the browsers remember (entries of the settings' names
// table, section "UserDirectories").
constexpr int32_t kClipartDirKey = 99;       // "ClipartSelectDir"
constexpr int32_t kUserPictureDirKey = 161;  // "UserPictureDir"
constexpr const char16_t* kUserDirs = u"UserDirectories";

// Empty when nothing is stored, which OpenAtFolder takes as no folder to open at.
std::u16string RememberedFolder(const char16_t* key) {
  char16_t text[261] = {};
  gxGetCfgString(kUserDirs, key, u"", text, 261);
  return text;
}

// The picture list's position of the last pick in library mode, for the
// next library-mode browser of the run.
int32_t g_lastLibraryPosition = -1;

// The favourites button: the selected picture becomes a favourite, or one
// no more; a picture shown from the favourites folder leaves the list.
void ToggleSelectedFavourite(Browser* b) {
  GXGENDIALOGSTR* items = b->items;
  if (!items || !b->library || items[2].value < 0 || items[2].value >= static_cast<int64_t>(b->pictures.size()))
    return;
  const size_t p = static_cast<size_t>(b->pictures[static_cast<size_t>(items[2].value)]);
  // Folder and file are copied out before the toggle, since the library may be replaced further
  // down.
  const std::u16string folder = b->library->pictureFolders[p];
  const std::u16string file = folder + b->library->fileNames[p];
  artToggleFavourite(file.c_str(), b->favourites.c_str());
  // Makes the browser read the libraries again when it ends.
  b->favouritesChanged = true;
  std::u16string fav = b->favourites;
  if (!fav.empty() && fav.back() != u'/' && fav.back() != u'\\') fav += u'/';
  // The separator added to the favourites folder keeps a neighbour with a longer name from passing
  // for it. Pictures shown from elsewhere stay in the list, and only the button changes.
  if (folder.size() >= fav.size() && gxCompareStrings(folder.substr(0, fav.size()).c_str(), fav.c_str(), TRUE) == 0) {
    // The favourites' library is read again and the list shows what is left.
    char16_t* list = mfBackgroundFolders(b->favourites.c_str(), b->type);
    // The new library replaces the old one before the list is filled, because the rows index into
    // it.
    b->library = mfPictureLibrary(mfBuildPictureLibrary(list, 1));
    vmFree(list);
    FillPictures(b, items, b->library ? static_cast<int32_t>(items[1].value) : 0);
    items[2].flags |= GXDLG_CHANGED;
  }
  UpdateFavourite(b, items);
}

LRESULT artBackgroundBrowserProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM || message == GXDLG_POINTER) {
    auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
    auto* b = n ? reinterpret_cast<Browser*>(n->state) : nullptr;
    // Drawing and clicks concern item 3, so a dialog with fewer than four items has no preview
    // page to serve.
    if (!b || !n->items || n->count < 4) return 0;
    if (message == WM_DRAWITEM && n->item == 3) DrawPreviews(b, n);
    if (message == GXDLG_POINTER && n->item == 3) ClickPreview(b, n);
    return 0;
  }
  if (message == GXDLG_ITEMCHANGED) {
    auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
    auto* b = reinterpret_cast<Browser*>(n->state);
    // Choosing another place resets the folder list to its first entry, through the -1.
    if (n->item == 0) FillFolders(b, n->items, static_cast<int32_t>(n->items[0].value), -1);
    if (n->item == 1) FillPictures(b, n->items, static_cast<int32_t>(n->items[1].value));
    if (n->item == 2) UpdateFavourite(b, n->items);
    return 0;
  }
  if (message == WM_COMMAND) {
    auto* b = reinterpret_cast<Browser*>(lParam);
    const int32_t control = static_cast<int32_t>(wParam & 0xFFFF);
    // The three buttons are only noted here: 201 switches the mode, 202 asks for no background and
    // 203 for the online content.
    if (control == 201 || control == 202 || control == 203) b->pressed = control;
    // The favourites button does nothing while no picture is selected.
    if (control == 200 && !(b->items && b->itemCount > kFavouriteItem &&
                            (b->items[kFavouriteItem].flags & kItemDisabled)))
      ToggleSelectedFavourite(b);
    return 0;
  }
  return 0;
}

// The clip-art browser's procedure: the background browser's extra
// controls (the favourites button 200, mode switch 201, no background 202)
// are hidden, so they do nothing; the online content button (203) ends the
// browser with -4; previews and the lists are the background browser's.
LRESULT artClipArtBrowserProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // Commands are caught here and not passed on, which keeps the hidden favourites, mode and
  // removal buttons from acting.
  if (message == WM_COMMAND) {
    auto* b = reinterpret_cast<Browser*>(lParam);
    if ((wParam & 0xFFFF) == 203 && b) b->pressed = 203;
    return 0;
  }
  return artBackgroundBrowserProc(dialog, message, wParam, lParam);
}

}  // namespace

int32_t artBackgroundBrowser(HWND owner, char16_t* result, const char16_t* startPath, const char16_t* folders,
                             int32_t* libraryMode, int32_t* libraryNumber, int32_t* folderIndex,
                             const char16_t* typeName, const char16_t* backgroundName,
                             const ARTPREVIEWSTR* shape) {
  if (result) result[0] = 0;
  Browser b;
  b.owner = owner;
  b.shape = shape;
  b.type = typeName ? typeName : u"";
  // Library mode is also the default when the caller gives no mode.
  const bool library = !libraryMode || *libraryMode;
  // Copied with its terminators, as the list is needed again for the places, the opening folder
  // and the reread at the end.
  std::u16string given = folders && *folders ? ListOf(folders) : u"";
  if (given.empty() && *mfBackgroundRoot()) given = std::u16string(mfBackgroundRoot()) + u'\0' + u'\0';
  b.favourites = artFavouritesFolder();
  const std::u16string favLabel = Str(kStrFavourites, u"Favorites"), stdLabel = Str(kStrStandard, u"Standard Backgrounds");
  // The favourites come first in the list, but only if their folders exist.
  artAddBrowseRoot(&b, mfBackgroundFolders(b.favourites.c_str(), b.type), favLabel, 0, 0, 0);
  if (!library && !given.empty()) {
    // A copy, because artAddBrowseRoot frees the list it is given while given is still needed. The
    // size is doubled because a unit takes two bytes.
    auto* copy = static_cast<char16_t*>(vmAlloc(static_cast<uint32_t>(given.size() * 2), 0));
    std::memcpy(copy, given.data(), given.size() * 2);
    artAddBrowseRoot(&b, copy, stdLabel, 0, 0, 0);
  }
  if (*mfOnlineBackgroundFolder()) {
    char16_t* online = artMultiStringAppend(nullptr, mfOnlineBackgroundFolder());
    artAddBrowseRoot(&b, online, Str(kStrOnline, u"Tarnwell"), 0, 0, 0);
  }
  std::vector<ARTBGLIBSTR> extra = artExtraLibraries();
  // The number passed is the position in the settings plus 1, even when an earlier library was not
  // added, so it still finds its entry in artLibraryFolderCallback.
  for (size_t i = 0; i < extra.size(); ++i)
    artAddBrowseRoot(&b, artLibraryFolders(&extra[i], b.type), extra[i].name, extra[i].mountable, 0, static_cast<int32_t>(i + 1));
  int32_t start = 0;
  if (library && !given.empty()) {
    auto* copy = static_cast<char16_t*>(vmAlloc(static_cast<uint32_t>(given.size() * 2), 0));
    std::memcpy(copy, given.data(), given.size() * 2);
    // Forced, so the place is listed although its folders may be missing. It is therefore sure to
    // be the last entry, which the next line relies on.
    artAddBrowseRoot(&b, copy, stdLabel, 0, 1, 0);
    start = static_cast<int32_t>(b.roots.size()) - 1;
  } else if (!library && startPath && *startPath) {
    // The loop runs to its end, so of several places that begin the start path the last one is
    // chosen.
    for (size_t i = 0; i < b.roots.size(); ++i)
      for (const auto& f : Split(b.roots[i].folders.c_str()))
        if (gxCompareStrings(std::u16string(startPath).substr(0, f.size()).c_str(), f.c_str(), TRUE) == 0)
          start = static_cast<int32_t>(i);
  }
  // All labels are copied before the first pointer is taken, so the pointers stay valid while the
  // dialog runs.
  for (const Root& r : b.roots) b.rootTexts.push_back(r.label);
  for (const auto& t : b.rootTexts) b.rootPtrs.push_back(t.c_str());
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(nullptr, kBrowserDialog, &count);
  if (!items || count < 3) {
    if (items) gxFreeDialogData(items, count);
    return 0;
  }
  b.itemCount = count;
  items[0].entries = b.rootPtrs.data();
  items[0].entryCount = static_cast<int32_t>(b.rootPtrs.size());
  items[0].value = start;
  int32_t folder = -1;
  // Library mode opens at the chosen library's folder: under the first of
  // the library's roots that has it, else at the library's first root, else
  // at the first given folder; whichever root of the browser holds that
  // place is shown.
  std::u16string libraryStart;
  if (library && libraryNumber && folderIndex) {
    MFPICLIBSTR* chosen = mfPictureLibrary(*libraryNumber);
    // A folder number above 0 from the caller wins; otherwise the library's own current folder is
    // used.
    folder = *folderIndex > 0 ? *folderIndex : chosen ? chosen->currentFolder : 0;
    if (chosen) {
      const std::vector<std::u16string> roots = Split(chosen->roots.c_str());
      if (folder > 0 && folder < static_cast<int32_t>(chosen->folderNames.size()))
        for (const std::u16string& r : roots) {
          const std::u16string place = Join(r, chosen->folderNames[static_cast<size_t>(folder)]);
          if (gxDirExists(place.c_str())) {
            libraryStart = place;
            break;
          }
        }
      if (libraryStart.empty() && !roots.empty()) libraryStart = roots.front();
    }
    // Reading through c_str() stops at the first terminator, which picks the first folder of the
    // list.
    if (libraryStart.empty() && !given.empty()) libraryStart = given.c_str();
  }
  // Fills the lists for the chosen start in any case, since OpenAtFolder leaves them alone when no
  // place holds its folder.
  FillFolders(&b, items, start, folder);
  if (!libraryStart.empty()) OpenAtFolder(&b, items, libraryStart);
  // Folder mode without a start path opens at the folder it remembers.
  if (!library && !(startPath && *startPath)) OpenAtFolder(&b, items, RememberedFolder(u"CustomBackgroundDir"));
  // Library mode shows the list where the last library pick was made.
  if (library && g_lastLibraryPosition >= 0 && g_lastLibraryPosition < static_cast<int32_t>(b.pictures.size()))
    items[2].value = g_lastLibraryPosition;
  // The current background is the picture shown selected.
  if (backgroundName && *backgroundName && b.library)
    for (size_t i = 0; i < b.pictures.size(); ++i) {
      // This search comes after the remembered position is set, so the current background wins
      // over it when it is in the list.
      const size_t p = static_cast<size_t>(b.pictures[i]);
      if (gxCompareStrings((b.library->pictureFolders[p] + b.library->fileNames[p]).c_str(), backgroundName, TRUE) == 0)
        items[2].value = static_cast<int32_t>(i);
    }
  UpdateFavourite(&b, items);
  // ToggleSelectedFavourite reaches the items through this pointer, which is valid only while the
  // dialog runs and is cleared after it.
  b.items = items;
  const int32_t ok = gxGenDialogBox(nullptr, kBrowserDialog, owner, artBackgroundBrowserProc, items, count,
                                    reinterpret_cast<intptr_t>(&b));
  b.items = nullptr;
  int32_t answer = 0;
  // The answer is 2 for a mode switch, 3 for the online content, 1 for a picture or for no
  // background, and 0 when nothing was chosen. The buttons are looked at before ok, so a press
  // counts whatever picture is selected.
  if (b.pressed == 201) answer = 2;
  else if (b.pressed == 203) answer = 3;
  else if (b.pressed == 202) answer = 1;  // no background: an empty result
  else if (ok && b.library && items[2].value >= 0 && items[2].value < static_cast<int64_t>(b.pictures.size())) {
    const size_t p = static_cast<size_t>(b.pictures[static_cast<size_t>(items[2].value)]);
    const std::u16string file = b.library->pictureFolders[p] + b.library->fileNames[p];
    if (result && file.size() < 261) gxCopyString(result, file.c_str(), 261);
    // Hands back the library and folder of the picked picture, which the caller stores with the
    // design's side.
    if (library && libraryNumber && folderIndex) {
      *libraryNumber = mfLibraryIndexOf(b.library);
      *folderIndex = b.library->pictureFolder[p];
    }
    if (library) g_lastLibraryPosition = static_cast<int32_t>(items[2].value);
    if (libraryMode) *libraryMode = 1;
    // Only folder mode remembers where the picture was, to open there the next time it has no
    // start path.
    if (!library) gxWriteCfgString(kUserDirs, u"CustomBackgroundDir", b.library->pictureFolders[p].c_str());
    answer = 1;
  }
  if (b.favouritesChanged) {
    // The libraries shown are read again: the favourites' and the given
    // folders'.
    char16_t* fav = mfBackgroundFolders(b.favourites.c_str(), b.type);
    // Done after the last use of b.library, because the reread may replace the library that it
    // points to.
    mfBuildPictureLibrary(fav, 1);
    vmFree(fav);
    if (!given.empty()) mfBuildPictureLibrary(given.c_str(), 1);
  }
  // The entries belong to the browser's vectors, so they are taken out before the dialog data is
  // freed.
  items[0].entries = items[1].entries = items[2].entries = nullptr;
  gxFreeDialogData(items, count);
  return answer;
}

// Runs the same dialog over the caller's places for ordinary pictures. The answer is 1 with the
// path in result, -4 for the online content button, and 0 when nothing was chosen or the path is
// too long.
int32_t artPictureBrowser(HWND owner, const std::vector<ARTBROWSEROOT>& places, int32_t, char16_t* result,
                          int32_t startKey) {
  if (result) result[0] = 0;
  Browser b;
  b.owner = owner;
  for (const ARTBROWSEROOT& p : places) {
    // Each place becomes a list with one folder, which artAddBrowseRoot frees. Places whose folder
    // is missing are left out, so positions in the browser can differ from those in places.
    char16_t* list = artMultiStringAppend(nullptr, p.folder.c_str());
    artAddBrowseRoot(&b, list, p.label, 0, 0, 0);
  }
  for (const Root& r : b.roots) b.rootTexts.push_back(r.label);
  for (const auto& t : b.rootTexts) b.rootPtrs.push_back(t.c_str());
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(nullptr, kBrowserDialog, &count);
  if (!items || count < 3) {
    if (items) gxFreeDialogData(items, count);
    return 0;
  }
  b.itemCount = count;
  items[0].entries = b.rootPtrs.data();
  items[0].entryCount = static_cast<int32_t>(b.rootPtrs.size());
  items[0].value = 0;
  FillFolders(&b, items, 0, 0);
  // The folder remembered for these pictures is where the browser opens,
  // and the chosen picture's folder is remembered for the next time.
  const int32_t key = startKey ? startKey : kUserPictureDirKey;
  // Comes after the last early return, so each call that enters the folder also reaches the
  // matching leaveUserFolder below. Both services are optional.
  if (docServices.enterUserFolder) docServices.enterUserFolder(key);
  // Key 99 reads the clip-art folder, and any other key the user's picture folder.
  OpenAtFolder(&b, items, RememberedFolder(key == kClipartDirKey ? u"ClipartSelectDir" : u"UserPictureDir"));
  b.items = items;
  const int32_t ok = gxGenDialogBox(nullptr, kBrowserDialog, owner, artClipArtBrowserProc, items, count,
                                    reinterpret_cast<intptr_t>(&b));
  b.items = nullptr;
  int32_t answer = 0;
  if (b.pressed == 203) {
    answer = -4;
  } else if (ok && b.library && items[2].value >= 0 && items[2].value < static_cast<int64_t>(b.pictures.size())) {
    const size_t p = static_cast<size_t>(b.pictures[static_cast<size_t>(items[2].value)]);
    const std::u16string file = b.library->pictureFolders[p] + b.library->fileNames[p];
    if (result && file.size() < 261) gxCopyString(result, file.c_str(), 261);
    answer = file.size() < 261 ? 1 : 0;
  }
  // The path is passed only after a pick; a null tells the service that nothing was chosen.
  if (docServices.leaveUserFolder) docServices.leaveUserFolder(key, answer == 1 && result ? result : nullptr);
  items[0].entries = items[1].entries = items[2].entries = nullptr;
  gxFreeDialogData(items, count);
  return answer;
}

int32_t artBackgroundLibraryDialog(VIEWSTR* view) {
  Cell c = CellOf(view);
  if (!c.ok()) return 0;
  LABELSIDESTR& side = c.row->sides[c.side];
  char16_t path[261] = {};
  uint16_t placement = 0;
  int32_t scale = 100, zoom = 100, dataPosition = 0, brightness = 0, offsets[2] = {0, 0};
  // The side's present values open the browser and are handed back when a picture is set.
  mfSideBackgroundInfo(c.adaptive, c.blockIndex, c.row, c.side, path, &placement, &scale, &zoom, &dataPosition,
                       &brightness, offsets, nullptr);
  char16_t* folders = mfBlockBackgroundFolders(nullptr, c.set, c.blockIndex, c.layout);
  // The library noted on the side comes first; without one, the library of the block's folders is
  // used.
  MFPICLIBSTR* lib = mfPictureLibrary(side.library);
  if (!lib) lib = mfLibraryForFolders(mfBlockBackgroundFolders(nullptr, c.set, c.blockIndex, c.layout));
  int32_t mode = 1, number = mfLibraryIndexOf(lib), folder = side.libraryFolder;
  const char16_t* type = stkBlockTypeName(c.set, c.blockIndex, c.layout);
  int32_t answer = 0;
  char16_t result[261] = {};
  // The previews in the shape of the block's label.
  ARTPREVIEWSTR shape;
  SIZE extent{0, 0};
  stkBlockExtent(c.set, c.blockIndex, &extent, 0x4 | 0x8, c.layout);
  shape.labelWidth = extent.cx;
  shape.labelHeight = extent.cy;
  int32_t hole = 0, holeBleed = 0;
  stkBlockCentreHole(c.set, c.blockIndex, c.layout, &hole, &holeBleed);
  // A block with a hole in its centre has its previews drawn as a disc.
  shape.disc = hole > 0 ? 1 : 0;
  shape.hole = hole;
  // Answer 2 asks for the other mode, so the browser opens again with the mode flipped and saved.
  // After 16 rounds the loop ends with the answer still 2, and no background is set.
  for (int32_t guard = 0; guard < 16; ++guard) {
    answer = artBackgroundBrowser(view->window, result, path, folders, &mode, &number, &folder, type,
                                  side.backgroundName, &shape);
    if (answer != 2) break;
    mode = mode ? 0 : 1;
    gxWriteCfgInt(u"BCPlumerix", u"Background", mode);
  }
  // Freed only after the loop, because each round passes the list again.
  vmFree(folders);
  if (answer == 3) appTarnwellDialog(view, c.set, u"tarnwell-background");
  if (answer == 1) {
    if (result[0]) {
      // Library and folder are noted before the background is installed. Install does not keep or
      // restore them, so they also hold through its second pass.
      side.libraryFolder = folder;
      side.library = number;
    }
    // An empty result becomes a null path and removes the picture. A scale or zoom of 0 counts as
    // unset and is passed as 100.
    mfSetBackground(c.set, c.adaptive, c.block, c.blockIndex, c.row, c.side, result[0] ? result : nullptr, placement,
                    scale ? scale : 100, zoom ? zoom : 100, 0, brightness, 0, offsets, c.layout);
  }
  Repaint(view);
  return answer == 1 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The folder list of the current picture library.

void artBrowseItemNames(const char16_t* file, char16_t* text, char16_t* display) {
  // Either output may be null; the browsers ask only for the item text.
  if (text) mfBackgroundItemName(file, text);
  if (display) mfBackgroundDisplayName(file, display);
}

// Appends one text for each folder, in the library's order, so a position in an empty list that
// was filled here is also the folder's number.
void artAddFolderItems(const MFPICLIBSTR* lib, std::vector<std::u16string>* texts) {
  if (!lib || !texts) return;
  for (size_t j = 0; j < lib->folderNames.size(); ++j) {
    const std::u16string& n = lib->folderNames[j];
    const size_t slash = n.find_last_of(u"/\\");
    // Counts the steps up to entry 0. With the parents 0, 0, 1, folder 2 goes to 1 and then to 0,
    // so its depth is 1 and its text is indented by two spaces.
    int32_t depth = 0;
    // A parent list that loops is cut at the library's size.
    for (int32_t p = j < lib->parents.size() ? lib->parents[j] : 0;
         p > 0 && static_cast<size_t>(p) < lib->parents.size() && depth < static_cast<int32_t>(lib->parents.size());
         p = lib->parents[static_cast<size_t>(p)])
      ++depth;
    // Below the root only the last part of the name is shown, as the indent tells where it
    // belongs: "Sky/Night" appears as "Night".
    texts->push_back(std::u16string(static_cast<size_t>(depth) * 2, u' ') +
                     (j == 0 || slash == std::u16string::npos ? n : n.substr(slash + 1)));
  }
}

int32_t artBackgroundFolderList(VIEWSTR* view) {
  Cell c = CellOf(view);
  if (!c.ok()) return 0;
  LABELSIDESTR& side = c.row->sides[c.side];
  // A side that has no library noted falls back to the one its block uses.
  MFPICLIBSTR* lib = mfPictureLibrary(side.library);
  if (!lib) lib = mfBlockLibrary(c.set, c.row, c.block, c.layout, c.side);
  if (!lib || lib->folderNames.empty()) return 0;
  std::vector<std::u16string> texts;
  artAddFolderItems(lib, &texts);
  std::vector<const char16_t*> ptrs;
  for (const auto& t : texts) ptrs.push_back(t.c_str());
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(nullptr, kFolderListDialog, &count);
  if (!items || count < 1) {
    if (items) gxFreeDialogData(items, count);
    return 0;
  }
  items[0].entries = ptrs.data();
  items[0].entryCount = static_cast<int32_t>(ptrs.size());
  // The stored folder may lie outside this library's list, so it is brought into range; the list
  // is known not to be empty here.
  items[0].value = std::clamp<int32_t>(side.libraryFolder, 0, static_cast<int32_t>(ptrs.size()) - 1);
  const int32_t ok = gxGenDialogBox(nullptr, kFolderListDialog, view->window, nullptr, items, count, 0);
  // Read before the dialog data is freed.
  const int32_t chosen = static_cast<int32_t>(items[0].value);
  items[0].entries = nullptr;
  gxFreeDialogData(items, count);
  // Choosing the folder that is already set counts as no change and leaves the side untouched.
  if (!ok || chosen < 0 || chosen >= static_cast<int32_t>(ptrs.size()) || chosen == side.libraryFolder) return 0;
  side.libraryFolder = chosen;
  // Stored together with the folder, whose number has a meaning only within this library. The
  // side's picture stays as it is.
  side.library = mfLibraryIndexOf(lib);
  winFillDesignPanel(view, 1, 1);
  return 1;
}
