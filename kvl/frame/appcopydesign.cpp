// Copying a design into another document.
#include "frame/appcopydesign.h"
#include "frame/frameservices.h"

#include <cstring>

#include "canvas/objects.h"
#include "data/playlist.h"
#include "designs/designs.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/compress.h"
#include "gxmemman/fileops.h"
#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxmemman/strings.h"
#include "gxwin/picture.h"
#include "stocks/layoutgeom.h"
#include "store/objclone.h"
#include "text/layout.h"

namespace {

constexpr uint16_t kSideHasPicture = 0x0001;

// Moves an object and, for a group, its members all the way down.
void Shift(OBJECTSTR* o, int32_t dx, int32_t dy, int32_t depth) {
  if (!o || depth > OBJ_MAX_NESTING) return;
  o->x += dx;
  o->y += dy;
  if (o->type == OBJ_GROUP)
    for (OBJECTSTR* m = static_cast<GROUPSTR*>(o)->firstMember; m; m = m->next) Shift(m, dx, dy, depth + 1);
}

// Frees a side's collage file list and number lists (the rest of the side
// is plain values).
void FreeCollage(LABELSIDESTR* side) {
  for (int32_t i = 0; side->collageFiles && i < side->collageFileCount; ++i) vmFree(side->collageFiles[i]);
  vmFree(side->collageFiles);
  vmFree(side->collageOrder);
  vmFree(side->collagePattern);
  side->collageFiles = nullptr;
  side->collageOrder = nullptr;
  side->collagePattern = nullptr;
  side->collageFileCount = 0;
  side->collageOrderCount = 0;
  side->collagePatternLength = 0;
}

LABELDESIGNSTR* Row(LAYOUTSETSTR* set, int32_t block, int32_t row) {
  BLOCKSTR* b = set ? mfBlock(set, 0, block) : nullptr;
  if (!b || !b->rows || row < 0 || row >= b->designCount) return nullptr;
  return &b->rows[row];
}

}  // namespace

int32_t appCopyFilePartToTemp(GXCSTR source, int32_t offset, int32_t length, int32_t compressed, GXSTR out) {
  if (!out) return 1;
  out[0] = 0;
  if (!gxGetTempFileName(nullptr, 261, out)) return 1;
  if (offset == 0 && length == 0 && !compressed) {
    gxCopyNamedFile(source, out, FALSE);
    return 1;
  }
  GXFILE in = source ? gxOpen(source, "rb") : nullptr;
  if (!in) return 1;
  GXFILE target = gxOpen(out, "wb");
  if (!target) {
    gxClose(in);
    return 1;
  }
  if (offset > 0) gxSeek(in, offset, SEEK_SET);
  GXFILE inflated = compressed ? gxOpenCompressedZLib(in) : nullptr;
  // Only a stored part of a file is limited to its length; a compressed
  // stream and a whole file run to the end of their data.
  const uint64_t count = (offset > 0 && !inflated && length > 0) ? static_cast<uint64_t>(length) : UINT64_MAX;
  gxCopyFile(inflated ? inflated : in, target, count);
  if (inflated) gxClose(inflated);
  gxClose(target);
  gxClose(in);
  return 1;
}

int32_t appRehomeObject(OBJECTSTR* object, int32_t layout, int32_t block, int32_t design) {
  // Group nesting is bounded by the reader (OBJ_MAX_NESTING), so the walk
  // is too.
  struct Walk {
    static void Go(OBJECTSTR* o, int32_t layout, int32_t block, int32_t design, int32_t depth) {
      if (!o || depth > OBJ_MAX_NESTING) return;
      o->layout = layout;
      o->block = block;
      o->design = design;
      o->designFlags &= ~1u;
      if (o->type == OBJ_GROUP)
        for (OBJECTSTR* m = static_cast<GROUPSTR*>(o)->firstMember; m; m = m->next)
          Go(m, layout, block, design, depth + 1);
    }
  };
  Walk::Go(object, layout, block, design, 0);
  return 1;
}

int32_t app::CopyDesign(DOCUMENTSTR* source, LAYOUTSETSTR* sourceSet, int32_t sourceRow, int32_t sourceBlock,
                      int32_t sourceLayout, VIEWSTR* targetView, LAYOUTSETSTR* targetSet, int32_t targetRow,
                      int32_t targetBlock, int32_t makeCurrent) {
  DOCUMENTSTR* target = targetSet ? targetSet->document : nullptr;
  if (!source || !sourceSet || !target) return 0;
  // 1. The merge source.
  if (source->mergeSourceName) {
    if (GXSTR name = gxCloneString(target->pools[DOCPOOL_MAIN], source->mergeSourceName)) {
      vmFree(target->mergeSourceName);
      target->mergeSourceName = name;
    }
  }
  std::memcpy(target->mergeSettings, source->mergeSettings, sizeof target->mergeSettings);
  // The field-name pairs are held as two lists of one count, names and
  // titles: both are cloned, and the target's own two freed by its count.
  if (source->fieldNames && source->fieldCount > 0) {
    GXSTR* names = gxCloneStringList(nullptr, source->fieldNames, source->fieldCount);
    GXSTR* titles = source->fieldTitles ? gxCloneStringList(nullptr, source->fieldTitles, source->fieldCount) : nullptr;
    if (names && (titles || !source->fieldTitles)) {
      gxFreeStringList(target->fieldNames, target->fieldCount);
      gxFreeStringList(target->fieldTitles, target->fieldCount);
      target->fieldNames = names;
      target->fieldTitles = titles;
      target->fieldCount = source->fieldCount;
    } else {
      gxFreeStringList(names, source->fieldCount);
      gxFreeStringList(titles, source->fieldCount);
    }
  }
  target->flags = static_cast<uint16_t>((target->flags & ~DOCF_FIELD_NAMES) | (source->flags & DOCF_FIELD_NAMES));

  // 2. The two rows.
  LABELDESIGNSTR* to = Row(targetSet, targetBlock, targetRow);
  LABELDESIGNSTR* from = Row(sourceSet, sourceBlock, sourceRow);
  if (!to || !from) return 0;

  // 3. Each side: objects, settings, picture, lists.
  for (int32_t side = 0; side < 2; ++side) {
    const int32_t toPage = stkDesignPageIndex(targetSet, targetBlock, targetRow, 5 + side, 0);
    const int32_t fromPage = stkDesignPageIndex(sourceSet, sourceBlock, sourceRow, 5 + side, 0);
    RECT a{}, b{};
    stkLabelRect(targetSet, targetBlock, targetRow, 5 + side, 0, &b, nullptr, 0);
    stkLabelRect(sourceSet, sourceBlock, sourceRow, 5 + side, 0, &a, nullptr, 0);
    const int32_t dx = b.left + ((b.right - b.left) - (a.right - a.left)) / 2 - a.left;
    const int32_t dy = b.top + ((b.bottom - b.top) - (a.bottom - a.top)) / 2 - a.top;
    if (fromPage >= 0 && fromPage < source->pageCount && toPage >= 0 && toPage < target->pageCount) {
      OBJECTSTR* after = nullptr;
      for (OBJECTSTR* o = source->pages[fromPage].firstObject; o; o = o->next) {
        if (o->design != sourceRow || o->block != sourceBlock || o->layout != sourceLayout) continue;
        OBJECTSTR* copy = txtCloneObject(target, source, o, 1);
        if (!copy) continue;  // an object kind that cannot be copied (OLE) stays behind
        appRehomeObject(copy, 0, targetBlock, targetRow);
        if (!objLinkToPage(target, copy, after, toPage, 0)) {
          objFree(target, copy);
          return 0;
        }
        objSetPageIndex(copy, toPage);
        after = copy;
        Shift(copy, dx, dy, 0);
        objRelayout(target, copy, toPage, 0, 1, 1, 1);
        if (targetView) txtReformatObject(targetView, copy, 1);
      }
    }
    // Side settings, then what the target must own itself.
    LABELSIDESTR& t = to->sides[side];
    const LABELSIDESTR& f = from->sides[side];
    // The target's own lists go; the copied settings take fresh copies.
    LABELSIDESTR settings = f;
    settings.collageFiles = nullptr;
    settings.collageOrder = nullptr;
    settings.collagePattern = nullptr;
    settings.collageFileCount = 0;
    settings.collageOrderCount = 0;
    settings.collagePatternLength = 0;
    FreeCollage(&t);
    t = settings;
    if (t.flags & kSideHasPicture) {
      char16_t temp[261] = {};
      appCopyFilePartToTemp(f.picture.fileName, f.picture.dataPosition, f.picture.dataLength,
                            (f.picture.flags & GXPIC_COMPRESSED) ? 1 : 0, temp);
      std::memcpy(t.picture.fileName, temp, sizeof temp);
      t.picture.dataPosition = 0;
      t.picture.dataLength = 0;
      t.picture.flags = static_cast<uint16_t>((t.picture.flags & ~(0x0400 | 0x0200)) | GXPIC_TEMPORARY);
    }
    mfCopySideLists(target, &t, &f);
  }
  // 4. The row value outside the sides.
  to->playlistKindApplied = from->playlistKindApplied;
  // 5 and 6. The text tool, and the block made current.
  if (targetView) {
    targetView->toolMode = 1;
    if (makeCurrent) mfSetCurrentCell(targetSet, targetView, 0, targetBlock, 0, 0, 1, 1, 1, 0, 0);
  }
  // 7. Playlists.
  std::memcpy(target->playlistName, source->playlistName, sizeof target->playlistName);
  target->playlistSelection = source->playlistSelection;
  if (target->playlistCount < source->playlistCount) {
    PLAYLISTSTR* copy = plCopyPlaylistArray(target->pools[DOCPOOL_FORMAT], source->playlists, source->playlistCount);
    if (copy) {
      plFreePlaylistArray(target->playlists, target->playlistCount);
      target->playlists = copy;
      target->playlistCount = source->playlistCount;
    }
  }
  return 1;
}
