// The designer's side of picture touch-up: the picture record to edit, a
// private copy for the editor, one edit entry per edited picture (so a
// later edit resumes with the same base picture and history), the edited
// file put into the record on OK, and every temporary file removed at
// shutdown.
#include <cstdio>
#include <cstring>
#include <vector>

#include "appframe.h"
#include "frame/frameservices.h"
#include "apppending.h"
#include "bcpictool/pictool.h"
#include "canvas/objhit.h"
#include "canvas/paint.h"
#include "designs/designs.h"
#include "doc/document.h"
#include "doc/frameservices.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/compress.h"
#include "gxmemman/fileops.h"
#include "gxmemman/findfile.h"
#include "gxmemman/arith.h"
#include "gxmemman/path.h"
#include "gxmemman/stream.h"
#include "gxmemman/strings.h"
#include "gxwin/frameui.h"
#include "gxwin/picinvalidate.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"

namespace {

struct EditEntry {
  GXSTR destination = nullptr;  // the file the editor writes; the record names it after OK
  GXSTR source = nullptr;       // the file the edit starts from
  GXSTR base = nullptr;         // the first version, the history's start
  GXPICEDITPIC* record = nullptr;
  int32_t ownsBase = 0;
};

struct EditPool {
  std::vector<EditEntry*> entries;
  GXPOOL* pool = nullptr;
};

EditPool* g_pool = nullptr;

void DeleteIfThere(GXCSTR path) {
  if (path && path[0] && gxFileExists(path)) gxRemove(path);
}

void FreeEntry(EditEntry* e) {
  if (!e) return;
  if (e->record) {
    // The record's two paths are the entry's strings while it points at
    // them; they are freed once, below.
    if (e->record->picturePath == e->source || e->record->picturePath == e->destination) e->record->picturePath = nullptr;
    if (e->record->basePicturePath == e->base) e->record->basePicturePath = nullptr;
    gxFreePicEditPic(e->record);
  }
  vmFree(e->source);
  if (e->ownsBase) DeleteIfThere(e->base);
  vmFree(e->base);
  DeleteIfThere(e->destination);
  vmFree(e->destination);
  delete e;
}

bool WholeFile(const GXPICSTR* p) {
  return p->dataPosition == 0 && p->dataLength == 0 && !(p->flags & GXPIC_COMPRESSED);
}

// The entry for a picture record, opened anew (a copy of the picture made
// unless the record names a file an earlier edit wrote).
EditEntry* OpenEntry(const GXPICSTR* picture) {
  EditEntry* found = nullptr;
  if (WholeFile(picture)) {
    for (EditEntry* e : g_pool->entries)
      if (e && e->destination && gxComparePaths(e->destination, picture->fileName)) found = e;
  }
  GXCHAR source[GX_MAX_PATH] = {};
  if (found) {
    gxCopyString(source, found->destination, GX_MAX_PATH);
  } else if (!appCopyFilePartToTemp(picture->fileName, static_cast<uint32_t>(picture->dataPosition),
                                    static_cast<uint32_t>(picture->dataLength),
                                    (picture->flags & GXPIC_COMPRESSED) ? 1 : 0, source)) {
    return nullptr;
  }
  GXCHAR destination[GX_MAX_PATH] = {};
  if (!gxGetTempFileName(nullptr, GX_MAX_PATH, destination)) {
    if (!found) DeleteIfThere(source);
    return nullptr;
  }
  auto* e = new (std::nothrow) EditEntry;
  if (!e) return nullptr;
  bool placed = false;
  for (EditEntry*& slot : g_pool->entries)
    if (!slot) {
      slot = e;
      placed = true;
      break;
    }
  if (!placed) g_pool->entries.push_back(e);
  if (found) {
    e->base = gxCloneString(g_pool->pool, found->base);
    e->record = found->record ? gxCopyPicEditPic(found->record, g_pool->pool) : nullptr;
    e->ownsBase = 0;
  } else {
    e->ownsBase = 1;
  }
  e->destination = gxCloneString(g_pool->pool, destination);
  if (e->record) {
    e->source = gxCloneString(g_pool->pool, source);
  } else {
    e->source = gxCloneString(g_pool->pool, destination);
    if (!found) e->base = gxCloneString(g_pool->pool, source);
    else if (!e->base) e->base = gxCloneString(g_pool->pool, source);
  }
  return e;
}

void RemoveEntry(EditEntry* e) {
  for (EditEntry*& slot : g_pool->entries)
    if (slot == e) slot = nullptr;
  FreeEntry(e);
}

}  // namespace

int32_t appCopyFilePartToTemp(GXCSTR source, uint32_t offset, uint32_t length, int32_t compressed, GXSTR out) {
  if (!out) return 0;
  out[0] = 0;
  if (!gxGetTempFileName(nullptr, GX_MAX_PATH, out)) return 0;
  if (offset == 0 && length == 0 && !compressed) {
    gxCopyNamedFile(source, out, 0);
    return 1;
  }
  GXFILE in = gxOpen(source, "rb");
  if (!in) return 1;
  GXFILE to = gxOpen(out, "wb");
  if (!to) {
    gxClose(in);
    return 1;
  }
  gxSeek(in, offset, SEEK_SET);
  // Packed data carries the stream header of the packed files, or is one
  // zlib stream as pictures are packed in documents.
  GXFILE unpacked = compressed ? gxOpenCompressed(in) : nullptr;
  if (compressed && !unpacked) {
    gxSeek(in, offset, SEEK_SET);
    unpacked = gxOpenCompressedZLib(in);
  }
  if (unpacked) gxCopyFile(unpacked, to, UINT64_MAX);
  else gxCopyFile(in, to, offset != 0 ? length : UINT64_MAX);
  if (unpacked) gxClose(unpacked);
  gxClose(to);
  gxClose(in);
  return 1;
}

const GXPICEDITPIC* appPicEditRecord(GXCSTR path) {
  if (!g_pool || !path) return nullptr;
  for (const EditEntry* e : g_pool->entries)
    if (e && e->destination && gxComparePaths(e->destination, path)) return e->record;
  return nullptr;
}

int32_t appPicEditCleanup() {
  if (!g_pool) return 1;
  for (EditEntry* e : g_pool->entries) FreeEntry(e);
  if (g_pool->pool) vpFreePool(g_pool->pool);
  delete g_pool;
  g_pool = nullptr;
  return 1;
}

int32_t winPictureEditable(OBJECTSTR* object) {
  if (!object || object->type != OBJ_PICTURE) return 0;
  const auto* p = static_cast<const PICTURESTR*>(object);
  return (p->flagWord & 0x20) == 0 ? 1 : 0;
}

int32_t app::EditPicture(VIEWSTR* view, LAYOUTSETSTR* set, OBJECTSTR* object) {
  if (!view || !view->document) return 0;
  if (!g_pool) {
    g_pool = new (std::nothrow) EditPool;
    if (!g_pool) return 0;
    g_pool->pool = vpCreatePool(1024, 1024, 4096, 1024, 1);
    if (!g_pool->pool) {
      delete g_pool;
      g_pool = nullptr;
      return 0;
    }
  }
  GXPICSTR* picture = nullptr;
  LABELSIDESTR* side = nullptr;
  PICTURESTR* pictureObject = nullptr;
  if (object) {
    if (object->type != OBJ_PICTURE) return 0;
    pictureObject = static_cast<PICTURESTR*>(object);
    picture = pictureObject->picture;
  } else {
    if (!set || view->layout < 0 || view->layout >= set->layoutCount || view->block < 0 || view->block >= 25 ||
        !set->blocks[view->layout])
      return 0;
    BLOCKSTR* block = &set->blocks[view->layout][view->block];
    if (view->design < 0 || view->design >= block->designCount || !block->rows) return 0;
    side = &block->rows[view->design].sides[view->side == 1 ? 1 : 0];
    if (!(side->flags & MFSIDE_PICTURE)) return 0;
    picture = &side->picture;
  }
  if (!picture || picture->secondColourTop != 0) return 0;
  EditEntry* entry = OpenEntry(picture);
  if (!entry) return 0;
  const int32_t oldWidth = picture->naturalWidth, oldHeight = picture->naturalHeight;

  bcPictureDialog dialog;
  dialog.SetPool(g_pool->pool);
  if (entry->record) {
    if (entry->record->picturePath != entry->source && entry->record->picturePath != entry->destination)
      vmFree(entry->record->picturePath);
    if (entry->record->basePicturePath != entry->base) vmFree(entry->record->basePicturePath);
    entry->record->picturePath = entry->source;
    entry->record->basePicturePath = entry->base;
    // The source is the earlier edit's result, already cropped, turned and
    // with its effects: the base is its original, from which the editor
    // replays the history. Without it the editor would take the source for
    // the original and crop and turn it once more.
    if (!entry->record->originalPath && entry->base)
      entry->record->originalPath = gxCloneString(g_pool->pool, entry->base);
    dialog.SetSource(entry->record);
  } else {
    dialog.SetSource(entry->base);
  }
  dialog.SetDestination(entry->destination);
  const int32_t topic = gxSetHelpTopic(3808);
  if (!dialog.DoModal(mnhWndFrame)) {
    GXPICEDITPIC* made = dialog.GetPicture();
    if (entry->record && made != entry->record) {
      // What the dialog made goes with the entry.
      gxFreePicEditPic(made);
    }
    RemoveEntry(entry);
    gxSetHelpTopic(topic);
    return 0;
  }
  GXPICEDITPIC* result = dialog.GetPicture();
  GXFFSTR written{};
  if (!gxGetFileAttrib(entry->destination, &written) || written.size == 0) {
    // OK wrote no picture (the editor could not read this one, or the save
    // failed; the temporary name is made as an empty file): the design
    // keeps the picture it had rather than naming a file without one.
    std::fprintf(stderr, "picture edit: %s: no edited picture was written; the picture is kept as it was\n",
                 kvos::ToUtf8(picture->fileName).c_str());
    if (result && result != entry->record) gxFreePicEditPic(result);
    RemoveEntry(entry);
    gxSetHelpTopic(topic);
    return 0;
  }
  if (entry->record && result != entry->record) {
    entry->record->picturePath = entry->record->picturePath == entry->source ? nullptr : entry->record->picturePath;
    entry->record->basePicturePath = entry->record->basePicturePath == entry->base ? nullptr : entry->record->basePicturePath;
    gxFreePicEditPic(entry->record);
  }
  entry->record = result;

  // The edited file becomes the picture: a temporary copy of the designer's.
  std::memset(picture->crop, 0, sizeof picture->crop);
  gxSetPictureName(picture, entry->destination, 0, 1, 0);
  picture->dataLength = 0;
  picture->saveValues[0] = picture->saveValues[1] = 0;
  picture->flags = static_cast<uint16_t>((picture->flags & ~(GXPIC_COMPRESSED | 0x0200)) | GXPIC_TEMPORARY);
  picture->loaded = 0;
  if (gxLoadPicture(nullptr, picture) != 0 && (picture->displayFlags & 0x0040))
    picture->displayFlags = static_cast<uint16_t>(picture->displayFlags & ~(0x0010 | 0x0020));
  if (pictureObject) {
    RECT content{};
    objGetRotationRect(pictureObject, &content);
    const int32_t w = content.right - content.left, h = content.bottom - content.top;
    const int32_t newW = oldWidth > 0 ? gxSMulDiv(w, picture->naturalWidth, oldWidth) : w;
    const int32_t newH = oldHeight > 0 ? gxSMulDiv(h, picture->naturalHeight, oldHeight) : h;
    const RECT placed{content.left, content.top, content.left + newW, content.top + newH};
    objSetRotatedRect(pictureObject, &placed, POINT{(placed.left + placed.right) / 2, (placed.top + placed.bottom) / 2});
    pictureObject->flags = (pictureObject->flags & ~0x1800u) | 0x2000u;
    if (pictureObject->page >= 0) objRelayout(view->document, pictureObject, pictureObject->page, 1, 1, 1, 1);
  } else if (side) {
    side->placement &= ~0x10u;
    mfLoadBackgroundSize(side);
  }
  // What the painter kept of the file is stale: the edited picture was
  // written over it. Read again, then shown.
  gxInvalidatePicture(picture->fileName, 1);
  picture->loaded = 0;
  gxLoadPicture(nullptr, picture);
  if (view->window) InvalidateRect(view->window, nullptr, 0);
  view->document->modified = 1;
  gxSetHelpTopic(topic);
  return 1;
}
