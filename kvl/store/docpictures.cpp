// The background pictures of design rows written into a document once per
// save (see store/designfiles.h).
#include <cstring>

#include "doc/document.h"
#include "gxmemman/fileops.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "store/designfiles.h"
#include "store/docfile.h"
#include "store/docui.h"
#include "store/ownedptr.h"

namespace {

bool SamePicture(const GXPICSTR* a, const GXPICSTR* b) {
  if (a == b) return true;
  return a->fileName[0] && gxCompareStrings(a->fileName, b->fileName, FALSE) == 0 && a->dataPosition == b->dataPosition;
}

DOCPICNODESTR* FindNode(LAYOUTSETSTR* set, const GXPICSTR* picture, bool exact) {
  for (DOCPICNODESTR* n = set->pictures; n; n = n->next)
    if (exact ? n->picture == picture : SamePicture(n->picture, picture)) return n;
  return nullptr;
}

}  // namespace

DOCPICNODESTR* docWriteEmbeddedPicture(GXFILE stream, DOCUMENTSTR*, LAYOUTSETSTR* set, GXPICSTR* picture,
                                       int32_t write) {
  if (!stream || !set || !picture) return nullptr;
  if (gxFlush(stream) != 0) return nullptr;
  DOCPICNODESTR* node = FindNode(set, picture, true);
  if (node) return node;
  DOCPICNODESTR* same = FindNode(set, picture, false);
  if (!same && !write) return nullptr;
  // Held until it is linked into the set: a failed write frees it.
  DocPoolPtr<DOCPICNODESTR> owned(static_cast<DOCPICNODESTR*>(vmAlloc(sizeof(DOCPICNODESTR), 1)));
  node = owned.get();
  if (!node) return nullptr;
  node->picture = picture;
  if (same) {
    node->offset = same->offset;
    node->size = same->size;
  } else {
    // The data is read from where the record names it and stored
    // compressed; the record itself keeps naming its old place until the
    // save is committed. Data already stored compressed inside a file (a
    // document saved before) is copied as it lies.
    int64_t at = gxTell64(stream);
    GXPICSTR copy;
    std::memcpy(&copy, picture, sizeof copy);
    copy.flags = static_cast<uint16_t>(copy.flags & ~GXPIC_TEMPORARY);
    bool copied = false, saved = false;
    if ((picture->flags & GXPIC_COMPRESSED) && picture->dataPosition > 0 && picture->dataLength > 0 && at >= 0) {
      if (GXFILE source = gxOpen(picture->fileName, "rb")) {
        copied = true;
        saved = gxSeek(source, picture->dataPosition, SEEK_SET) == 0 &&
                gxCopyFile(source, stream, static_cast<uint64_t>(picture->dataLength)) &&
                gxTell64(stream) == at + picture->dataLength;
        gxClose(source);
      }
    }
    if (copied && !saved) at = -1;
    if (at < 0 || at > INT32_MAX || (!copied && !gxSavePicture(stream, &copy, 1))) {
      docErrorBox(DOC_MSG_WRITE_ERROR);
      return nullptr;
    }
    const int64_t end = gxTell64(stream);
    if (end < at || end > INT32_MAX) return nullptr;
    node->offset = static_cast<int32_t>(at);
    node->size = static_cast<int32_t>(end - at);
    picture->saveValues[0] = copy.saveValues[0];
    picture->saveValues[1] = copy.saveValues[1];
  }
  node->next = set->pictures;
  set->pictures = owned.release();
  if (gxFlush(stream) != 0) return nullptr;
  return node;
}

int32_t docCommitEmbeddedPictures(LAYOUTSETSTR* set, const GXCHAR* path, int32_t commit) {
  if (!set) return 1;
  while (DOCPICNODESTR* node = set->pictures) {
    set->pictures = node->next;
    if (commit && path && node->picture) {
      // The saved file holds the data now: the temporary copy the picture
      // was read from goes as the picture is pointed at the file (another
      // record of this list naming the same copy is pointed at the file in
      // this same pass).
      gxSetPictureName(node->picture, path, node->offset, 0, 1);
      node->picture->dataLength = node->size;
    }
    vmFree(node);
  }
  return 1;
}

int32_t docFindEmbeddedPicture(DOCUMENTSTR* document, const GXPICSTR* picture, uint32_t* position,
                               uint32_t* size) {
  LAYOUTSETSTR* set = document ? document->layoutSet : nullptr;
  if (!set || !picture) return 0;
  const DOCPICNODESTR* node = FindNode(set, picture, true);
  if (!node) node = FindNode(set, picture, false);
  if (!node) return 0;
  if (position) *position = static_cast<uint32_t>(node->offset);
  if (size) *size = static_cast<uint32_t>(node->size);
  return 1;
}
