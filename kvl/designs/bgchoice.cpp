// Background choice: installing a picture on a design side, carrying a
// layout background over to linked blocks, and the colour-scheme override.
#include "designs/bgchoice.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <string>

#include "designs/bgfolders.h"
#include "designs/designcmds.h"
#include "designs/drawing.h"
#include "designs/designs.h"
#include "designs/propchange.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/messages.h"
#include "doc/services.h"
#include "canvas/objservices.h"
#include "doc/view.h"
#include "canvas/objtypes.h"
#include "gxmemman/findfile.h"
#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"
#include "stocks/layoutgeom.h"

namespace {

// While a side carries this bit, Install leaves the caller's placement, brightness, scale, zoom
// and offsets alone instead of reading them from the picture's name. The test looks at the side's
// old placement, but the bit stored afterwards comes from the placement argument, so a caller must
// pass it on for it to last.
constexpr uint16_t kPlaceKeep = 0x0080;
// The picture record of a chosen background: flags 0x8008 in its first
// word and 4 in its second, as the stored form gives a kept picture.
constexpr uint16_t kBackgroundPicture = 0x8008;
constexpr uint16_t kBackgroundDisplay = 0x0004;
constexpr uint32_t kStopIcon = 0x10;

// Folds A to Z only; other letters, accented ones included, must match exactly.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// The length test comes first so that the loop cannot index past the end of text. An empty prefix
// matches every text.
bool StartsNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  return true;
}

bool IsSep(char16_t c) { return c == u'/' || c == u'\\'; }

// Walks a list of zero-terminated strings that ends with an empty one: "a\0b\0\0" gives "a" and
// "b". A null list gives an empty vector, and the list stays the caller's to free.
std::vector<std::u16string> Split(const char16_t* list) {
  std::vector<std::u16string> out;
  for (const char16_t* p = list; p && *p; p += kvos::U16Len(p) + 1) out.emplace_back(p);
  return out;
}

// The first background folder of the list that, followed by a separator,
// begins the path; "" when none does.
std::u16string FolderHolding(const char16_t* folders, std::u16string_view path) {
  for (const std::u16string& f : Split(folders)) {
    // The added separator stops a folder from claiming a neighbour whose name merely begins alike:
    // "/bg/Sky" becomes "/bg/Sky/", which does not begin "/bg/Skyline/a.jpg". The folder is
    // returned without the added separator, so callers skip one unit more than its length.
    std::u16string withSep = f;
    if (withSep.empty() || !IsSep(withSep.back())) withSep += u'/';
    if (StartsNoCase(path, withSep)) return f;
  }
  return u"";
}

// The fields of a side that Install overwrites, kept so that a second pass can start from the same
// state as the first. A field that Install begins to write belongs here and in Keep and Restore
// too, or the second pass would start from the first one's value.
struct SideValues {
  GXPICSTR picture;
  uint16_t flags, placement;
  int32_t scale, zoom, offset[2];
  int16_t brightness;
  char16_t backgroundName[MF_SIDE_TEXT];
};

SideValues Keep(const LABELSIDESTR& s) {
  SideValues v{};
  v.picture = s.picture;
  v.flags = s.flags;
  v.placement = s.placement;
  v.scale = s.scale;
  v.zoom = s.zoom;
  v.offset[0] = s.offset[0];
  v.offset[1] = s.offset[1];
  v.brightness = s.brightness;
  // Copies the whole array, whatever the length of the text in it, so the side's array must hold
  // MF_SIDE_TEXT units as well.
  std::memcpy(v.backgroundName, s.backgroundName, sizeof v.backgroundName);
  return v;
}

void Restore(LABELSIDESTR& s, const SideValues& v) {
  s.picture = v.picture;
  s.flags = v.flags;
  s.placement = v.placement;
  s.scale = v.scale;
  s.zoom = v.zoom;
  s.offset[0] = v.offset[0];
  s.offset[1] = v.offset[1];
  s.brightness = v.brightness;
  std::memcpy(s.backgroundName, v.backgroundName, sizeof v.backgroundName);
}

// Null when there is no set or the set has no document; callers test for it before they touch the
// view.
VIEWSTR* ViewOf(LAYOUTSETSTR* set) { return set && set->document ? winDocumentView(set->document) : nullptr; }

// Steps 4 to 8 of an installation (the placement from the name, the
// picture, the remembered default, the stored values and the scheme).
int32_t Install(LAYOUTSETSTR* set, MFDESIGNSTR* adaptive, BLOCKSTR* block, int32_t blockIndex, LABELDESIGNSTR* row,
                int32_t sideIndex, const char16_t* path, uint16_t placement, int32_t scale, int32_t zoom,
                int32_t dataPosition, int32_t brightness, int32_t keep, const int32_t* offsets, int32_t layout,
                bool firstPass, const SideValues& before, int32_t panelState) {
  LABELSIDESTR& side = row->sides[sideIndex];
  // Null offsets count as zero.
  int32_t ox = offsets ? offsets[0] : 0, oy = offsets ? offsets[1] : 0;
  int16_t bright = static_cast<int16_t>(brightness);
  // Without the keep bit or the keep argument, the picture's name decides. The name is read even
  // for a removal, as an empty text.
  if (!(side.placement & kPlaceKeep) && !keep) {
    uint16_t named = 0;
    mfApplyTextOptions(path ? path : u"", &named, &bright, &scale, &zoom);
    // Only the mode and inset bits are taken from the name; the other bits of the caller's
    // placement pass through to the final mask.
    placement = static_cast<uint16_t>((placement & ~(MFPLACE_MODE | MFPLACE_INSET)) |
                                      (named & (MFPLACE_MODE | MFPLACE_INSET)));
    ox = oy = 0;
  }
  int32_t result = 1;
  bool library = false;
  // A missing file is handled like an empty path: the else branch removes the picture and the
  // result stays 1.
  const bool exists = path && *path && gxFileExists(path);
  if (exists) {
    side.flags |= MFSIDE_PICTURE;
    // A fresh record, so that no flag or data position of the previous picture is carried into the
    // new one.
    side.picture = GXPICSTR{};
    gxCopyString(side.picture.fileName, path, 261);
    bool copied = false;
    if (!dataPosition && gxIsRemovable(path)) {
      // A picture on a disc or stick is read from a copy of its own, so
      // the background stays when the medium goes; a failed copy is told
      // and the picture is read from where it lies.
      char16_t temp[261] = {};
      // The name goes into a buffer of its own because on success the call leaves the copy's name
      // there, while path must still name the original for the background name below.
      gxCopyString(temp, path, 261);
      const int32_t failure = objExtractToTempFile(temp, &side.picture, 0);
      if (failure == 0) {
        gxCopyString(side.picture.fileName, temp, 261);
        side.picture.flags |= GXPIC_TEMPORARY;
        copied = true;
      } else {
        // The failure code doubles as the resource number of the message text.
        gxMessageBoxHelp(0, GXMAKEINTRESOURCE(static_cast<uint32_t>(failure)),
                         GXMAKEINTRESOURCE(DOC_MSG_ERROR_TITLE), MB_OK | kStopIcon, 0);
      }
    }
    // The name records where the picture was chosen, even when it is read from a temporary copy. A
    // picture with a data position leaves the existing name untouched.
    if (!dataPosition) gxCopyString(side.backgroundName, path, MF_SIDE_TEXT);
    side.picture.dataPosition = dataPosition;
    side.brightness = bright;
    side.picture.brightness = bright;
    if (dataPosition) side.picture.flags |= GXPIC_COMPRESSED;
    side.picture.flags |= kBackgroundPicture;
    side.picture.displayFlags |= kBackgroundDisplay;
    // A failed load only changes the answer. The steps below still run, so after a 0 the side does
    // hold the new path, flags and placement.
    if (gxLoadPicture(nullptr, &side.picture) != 0) result = 0;
    if (dataPosition) {
      // A picture kept in the document file: its background name is the
      // name it had, which the stored form keeps with it.
    } else if (mfParseTextOptions(side.backgroundName, nullptr)) {
      const bool ownFile = false;  // a picture read from the document's own file has a data position
      MFPICLIBSTR* lib = mfBlockLibrary(set, row, block, layout, sideIndex);
      const char16_t* folderOf = ownFile || copied ? side.backgroundName : path;
      // Only a picture whose folder belongs to the block's own library counts as a library
      // background, and so may be remembered for new documents.
      library = lib && mfLibraryHasFolder(lib, folderOf);
      // A copied picture is left out here, since its record names the temporary file and the side
      // would lose the original path.
      if (library && !(ownFile || copied)) gxCopyString(side.backgroundName, side.picture.fileName, MF_SIDE_TEXT);
    } else {
      // A name that mfParseTextOptions rejects belongs to a user's own picture and is cleared.
      // When mfSetBackground later visits such a side, it judges it by the picture's file name
      // instead.
      side.backgroundName[0] = 0;
    }
  } else {
    // Only the flag and the name go; the picture record keeps its old contents, so MFSIDE_PICTURE
    // must be tested before the record is used.
    side.flags &= static_cast<uint16_t>(~MFSIDE_PICTURE);
    side.backgroundName[0] = 0;
    side.brightness = bright;
    // A removal counts as a library choice, so an empty name is remembered and replaces the last
    // background.
    library = true;
  }
  // The last library background is remembered for new documents, unless
  // the remembered one is what is being applied.
  if (library && !side.picture.dataPosition && !(set && (set->applyingChoices & 0x1))) {
    gxWriteCfgString(u"DefaultMF", u"Background", side.backgroundName);
    std::u16string relative;
    if (mfParseTextOptions(side.backgroundName, nullptr)) {
      char16_t* folders = mfBlockBackgroundFolders(nullptr, set, blockIndex, layout);
      const std::u16string f = FolderHolding(folders, side.backgroundName);
      vmFree(folders);
      // With the folder "/bg" and the name "/bg/Sky/a.jpg", the cut at 3 + 1 leaves "Sky/a.jpg".
      if (!f.empty()) relative = std::u16string(side.backgroundName).substr(f.size() + 1);
    }
    // Written even when empty, so that no relative path of an earlier background stays beside the
    // new name.
    gxWriteCfgString(u"DefaultMF", u"BlendBackground", relative.c_str());
  }
  // Every choice marks the side's picture as one the document keeps: its
  // data goes into the document file when it is saved, so the design
  // still shows it when the file it came from is gone.
  side.placement = static_cast<uint16_t>((placement & (MFPLACE_MODE | kPlaceKeep | MFPLACE_INSET)) |
                                         MFPLACE_EMBEDDED);
  side.scale = scale;
  side.zoom = zoom;
  side.offset[0] = ox;
  side.offset[1] = oy;
  // Comes after the picture, brightness and placement are stored, because it is given the side's
  // row and its final flags.
  mfApplyColourScheme(set, row, adaptive, blockIndex, layout, sideIndex, side.flags);
  // Only the first pass announces the change, which limits the recursion below to one further
  // level.
  if (adaptive && firstPass && set && set->document) {
    VIEWSTR* view = ViewOf(set);
    if (view && mfDispatchPropertyChange(set, set->document, view, nullptr, MFCMD_BACKGROUND, panelState) == 1) {
      // Puts the old placement back before the repeat, so that its test of kPlaceKeep sees what
      // the first pass saw.
      Restore(side, before);
      Install(set, adaptive, block, blockIndex, row, sideIndex, path, placement, scale, zoom, dataPosition,
              brightness, keep, offsets, layout, false, before, panelState);
      return 1;
    }
  }
  return result;
}

}  // namespace

int32_t mfApplyBackgroundChoice(LAYOUTSETSTR* set, MFDESIGNSTR* adaptive, BLOCKSTR* block, int32_t blockIndex,
                                LABELDESIGNSTR* row, int32_t side, const char16_t* path, uint16_t placement,
                                int32_t scale, int32_t zoom, int32_t dataPosition, int32_t brightness, int32_t keep,
                                const int32_t* offsets, int32_t layout) {
  if (!row || side < 0 || side > 1) return 0;
  // A block without the option for its second side has nothing to install; 1 keeps callers from
  // taking that for a failure.
  if (side > 0 && set && !stkBlockSideOption(set, blockIndex, layout)) return 1;
  if (set && set->document) set->document->modified = 1;
  // The panel's layout list tells the change that follows where it stands:
  // an answer r <= 0 gives the state r + 1, any other answer state 0.
  int32_t panelState = 0;
  // For example, answer 0 gives state 1, answer -1 gives state 0, and answer 3 leaves state 0.
  LRESULT answer = 0;
  if (set && winPanelLayoutSelection(set, &answer) && answer <= 0) panelState = static_cast<int32_t>(answer + 1);
  LABELSIDESTR& s = row->sides[side];
  // Cleared before Keep runs, so that Restore cannot bring the bit back.
  s.placement &= static_cast<uint16_t>(~MFPLACE_NATURAL);
  const SideValues before = Keep(s);
  return Install(set, adaptive, block, blockIndex, row, side, path, placement, scale, zoom, dataPosition, brightness,
                 keep, offsets, layout, true, before, panelState);
}

void mfFindBackgroundFile(VIEWSTR*, LAYOUTSETSTR* set, int32_t block, const char16_t* path,
                          const char16_t* relativeFolder, const char16_t* displayName, char16_t* result,
                          int32_t layout) {
  if (!result) return;
  // The path is the answer from the start, so an early return, an empty folder list or a search
  // without a match leaves it in result.
  gxCopyString(result, path ? path : u"", 261);
  if (!displayName || !*displayName) return;
  char16_t* folders = mfBlockBackgroundFolders(nullptr, set, block, layout);
  // The loop does not stop at a match, so a later folder overwrites the result of an earlier one.
  for (const std::u16string& f : Split(folders)) {
    std::u16string dir = f;
    if (relativeFolder && *relativeFolder) dir += u'/' + std::u16string(relativeFolder);
    while (!dir.empty() && IsSep(dir.back())) dir.pop_back();
    GXFFSTR rec{};
    // The pattern is wide on purpose: for "Sky" it also finds "BlueSky.jpg". The comparison of
    // display names below settles which file really matches.
    const std::u16string pattern = dir + u"/*" + displayName + u"*";
    for (int32_t r = gxFindFirst(pattern.c_str(), &rec, 0); r == 0; r = gxFindNext(&rec)) {
      if (rec.attrib & GX_ATTR_DIRECTORY) continue;
      char16_t shown[261] = {};
      mfBackgroundDisplayName(rec.name, shown);
      if (gxCompareStrings(shown, displayName, TRUE) != 0) continue;
      const std::u16string found = dir + u'/' + rec.name;
      // A path that does not fit in 261 units is dropped rather than cut, and the result found so
      // far stays.
      if (found.size() < 261) gxCopyString(result, found.c_str(), 261);
      break;
    }
    gxFindClose(&rec);
  }
  vmFree(folders);
}

int32_t mfSetBackground(LAYOUTSETSTR* set, MFDESIGNSTR* adaptive, BLOCKSTR* block, int32_t blockIndex,
                        LABELDESIGNSTR* row, int32_t side, const char16_t* path, uint16_t placement, int32_t scale,
                        int32_t zoom, int32_t dataPosition, int32_t brightness, int32_t keep, const int32_t* offsets,
                        int32_t layout) {
  if (blockIndex < 0) return 0;
  VIEWSTR* view = ViewOf(set);
  if (set && mfBlocksLinked(set)) {
    const bool hasPath = path && *path;
    std::u16string relative, display;
    // A removal spreads to the linked blocks without further test; a picture spreads only when its
    // name reads as a layout background.
    bool spread = !hasPath;
    if (hasPath) {
      char16_t* folders = mfBlockBackgroundFolders(nullptr, set, blockIndex, layout);
      const std::u16string f = FolderHolding(folders, path);
      vmFree(folders);
      const std::u16string p = path;
      const size_t slash = p.find_last_of(u"/\\");
      // With the folder "/bg" and the path "/bg/Sky/a.jpg" the last slash is at 7, so 7 - 3 - 1 =
      // 3 units from position 4 give "Sky". A picture directly in "/bg" leaves the relative folder
      // empty.
      if (!f.empty() && slash != std::u16string::npos && slash > f.size()) relative = p.substr(f.size() + 1, slash - f.size() - 1);
      char16_t shown[261] = {};
      mfBackgroundDisplayName(path, shown);
      display = shown;
      spread = mfParseTextOptions(path, nullptr) != 0;
    }
    const int32_t design = view ? view->design : 0;
    if (spread) {
      const int32_t savedBlock = view ? view->block : 0;
      const int32_t blocks = std::min<int32_t>(stkBlockCount(set, layout), LAYOUT_MAX_BLOCKS);
      for (int32_t b = 0; b < blocks; ++b) {
        BLOCKSTR* other = mfBlock(set, layout, b);
        // A linked block may have fewer designs than the current one; it is passed over.
        if (!other || design < 0 || design >= other->designCount || !other->rows) continue;
        LABELDESIGNSTR* otherRow = &other->rows[design];
        for (int32_t s = 0; s < 2; ++s) {
          // The given side is left for the last call, which uses the caller's own values. The
          // other side of the same block is visited here like any other.
          if (b == blockIndex && s == side) continue;
          const LABELSIDESTR& os = otherRow->sides[s];
          // A user's own picture stays.
          if ((os.flags & MFSIDE_PICTURE) && !mfParseTextOptions(os.backgroundName[0] ? os.backgroundName
                                                                                      : os.picture.fileName,
                                                                  nullptr))
            continue;
          char16_t found[261] = {};
          if (hasPath) mfFindBackgroundFile(view, set, b, path, relative.c_str(), display.c_str(), found, layout);
          uint16_t place = 0;
          int32_t sc = 100, zm = 100, br = 0, off[2] = {0, 0};
          // Reads the side's own placement values to hand them back. As keep is 0 below, a side
          // without kPlaceKeep takes mode and inset from the found file's name and zero offsets
          // instead.
          mfSideBackgroundInfo(nullptr, 0, otherRow, s, nullptr, &place, &sc, &zm, nullptr, &br, off, nullptr);
          // The change that Install announces goes out with this view, so the view must point at
          // the block being changed; its real block is put back after the loop.
          if (view) view->block = b;
          mfApplyBackgroundChoice(set, mfBlockDesign(set, layout, b), other, b, otherRow, s, hasPath ? found : nullptr,
                                  place, sc, zm, 0, br, 0, off, layout);
        }
      }
      if (view) view->block = savedBlock;
    }
  }
  return mfApplyBackgroundChoice(set, adaptive, block, blockIndex, row, side, path, placement, scale, zoom,
                                 dataPosition, brightness, keep, offsets, layout);
}

int32_t mfSetBackground(VIEWSTR* view, LAYOUTSETSTR* set, int32_t side, const char16_t* path) {
  if (!view || !set) return 0;
  BLOCKSTR* block = mfBlock(set, view->layout, view->block);
  if (!block || view->block < 0 || view->design < 0 || view->design >= block->designCount || !block->rows) return 0;
  const int32_t sideIndex = side == 1 ? 1 : 0;
  LABELDESIGNSTR* row = &block->rows[view->design];
  const int32_t loaded = mfSetBackground(set, mfBlockDesign(set, view->layout, view->block), block, view->block, row,
                                         sideIndex, path, 0, 100, 100, 0, 0, 0, nullptr, view->layout);
  if (!loaded) return 0;
  // A path to a missing file also comes back as loaded, with the picture removed. The flag test
  // turns that case into 0, while a requested removal still gives 1.
  return !path || !*path || (row->sides[sideIndex].flags & MFSIDE_PICTURE) ? 1 : 0;
}

int32_t mfSetColourScheme(VIEWSTR* view, LAYOUTSETSTR* set, int32_t scheme) {
  if (!view || !set) return 0;
  BLOCKSTR* block = mfBlock(set, view->layout, view->block);
  MFDESIGNSTR* adaptive = mfBlockDesign(set, view->layout, view->block);
  if (!block || view->block < 0 || !adaptive || view->design < 0 || view->design >= block->designCount ||
      !block->rows)
    return 0;
  const char16_t* text = scheme == -1 ? u"dark" : scheme == 0 ? u"other" : scheme == 1 ? u"light"
                         : scheme == 2 ? u"nobackground" : u"";
  LABELDESIGNSTR* row = &block->rows[view->design];
  // The override is kept on the first side only, whichever side the view shows.
  gxCopyString(row->sides[0].schemeOverride, text, MF_SIDE_TEXT);
  if (set->document) set->document->modified = 1;
  // The override text must be stored before this call, which works from the row.
  mfApplyColourScheme(set, row, adaptive, view->block, view->layout, 0, row->sides[0].flags);
  if (set->document) mfDispatchPropertyChange(set, set->document, view, nullptr, MFCMD_BACKGROUND, -1);
  mfClearDesignUndo(set->document);
  return 1;
}
