// New picture objects and the picture tool (see picturecreate.h).
#include "canvas/picturecreate.h"

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "canvas/objcmds.h"
#include "canvas/objects.h"
#include "canvas/objinline.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/objtrack.h"
#include "canvas/objtypes.h"
#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/fileops.h"
#include "gxmemman/findfile.h"
#include "gxmemman/pool.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"

namespace {

// Builds picture objects from a chosen file or a given record and places them on a page or in the
// text. objAddPicture and objInsertPictureInText work out a rectangle and pass it to
// objNewPictureObject, which gets the record, loads its file or merge picture and calls
// objCreatePictureObject to fit the size and allocate the object. The rectangle is changed on the
// way, so it carries the fitted size back. Each stage that fails undoes what it holds, such as a
// temporary copy, the merge text or an object that could not be linked, and returns null or 0.
constexpr int32_t kUndoNewObject = 27;
// The inner margin of a picture drawn with the picture tool.
constexpr int32_t kToolMargin = 120;
constexpr uint32_t kInvalidPicture = 2074;
constexpr uint32_t kLoadNotice = 2168;
// Picture object flags (the object head's flag word).
constexpr uint16_t kKeepProportions = 0x8000;
constexpr uint16_t kEmbedded = 0x2000;
constexpr uint16_t kEmbeddedByChoice = 0x1000;
// Designer option: new pictures are saved with the document.
constexpr int32_t kOptionEmbed = 0x80;

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
// Display sizes are kept in 16 bits: a negative value becomes 0 and 70000 becomes 65535 instead of
// wrapping to 4464.
uint16_t ClampU16(int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, UINT16_MAX)); }

// Counts at most 261 units, so a buffer of that size without a terminator is not read past its
// end.
size_t Units(const char16_t* s) {
  size_t n = 0;
  while (n < 261 && s[n]) ++n;
  return n;
}

void ErrorBox(VIEWSTR* view, uint32_t id) {
  gxMessageBoxHelp(view ? view->window : HWND(), GXMAKEINTRESOURCE(id), nullptr, MB_OK, 0);
}

}  // namespace

void objShowPictureLoadError(HWND parent, const char16_t* path) {
  if (path && path[0])
    std::fprintf(stderr, "%s: the picture file \"%s\" cannot be read: it is damaged or not a picture\n",
                 program_invocation_short_name, kvos::ToUtf8(path).c_str());
  gxGenDialogBox(gxGetAppRes(), kLoadNotice, parent, nullptr, nullptr, 0, 0);
}

int32_t objCopyFromRemovable(char16_t* path, int32_t* isCopy) {
  if (isCopy) *isCopy = 0;
  // An empty path or one on a fixed drive is a success with nothing copied: the path stays and
  // isCopy is 0.
  if (!path || !path[0] || !gxIsRemovable(path)) return 1;
  GXPICSTR whole{};
  gxSetPictureName(&whole, path, 0, 0, 0);
  char16_t copy[261];
  // Copies 261 units whatever the length of the name, so the caller's buffer must be that large,
  // both here and when the new path is written back.
  std::memcpy(copy, path, sizeof copy);
  const int32_t error = objExtractToTempFile(copy, &whole, 0);
  // A nonzero result doubles as the resource id of the message shown.
  if (error) {
    gxMessageBoxHelp(HWND(), GXMAKEINTRESOURCE(static_cast<uint32_t>(error)), nullptr, MB_OK, 0);
    return 0;
  }
  std::memcpy(path, copy, sizeof copy);
  if (isCopy) *isCopy = 1;
  return 1;
}

PICTURESTR* objCreatePictureObject(DOCUMENTSTR* d, VIEWSTR* view, GXPICSTR* record, int32_t rect[4], int32_t page,
                                   int32_t margin, int32_t fit) {
  if (!d || !record || !rect) return nullptr;
  // Of the record's earlier flags only the bits in 0x8080 survive; bit 8 is then set.
  record->flags = static_cast<uint16_t>((record->flags & 0x8080) | 8);
  record->colour1 = objGetColorValue(d, 0, 1);
  record->colour2 = objGetColorValue(d, 7, 1) | (record->secondColourTop == 1 ? 0x80000000u : 0u);
  // A record without a resolution counts as 300 per inch, which also keeps the divisions below
  // away from zero.
  const int32_t resX = record->resolutionX ? record->resolutionX : 300;
  const int32_t resY = record->resolutionY ? record->resolutionY : 300;
  const int64_t natW = record->naturalWidth, natH = record->naturalHeight;
  // Design units are 1200 to the inch, so a rectangle 2400 units wide at resolution 300 gives 600
  // pixels. The 64-bit product leaves room for a rectangle whose bottom is INT32_MAX.
  int64_t dispW = (int64_t{rect[2]} - rect[0]) * resX / 1200;
  int64_t dispH = (int64_t{rect[3]} - rect[1]) * resY / 1200;
  if (natW > 0 && natH > 0) {
    // Natural size is tested first and so wins when both fit flags are set. It looks at the width
    // only: a picture of 800 by 400 in a width of 600 becomes 600 by 300, however low the
    // rectangle is.
    if (fit & OBJ_PICFIT_NATURAL) {
      if (natW <= dispW) {
        dispW = natW;
        dispH = natH;
      } else {
        dispH = dispW * natH / natW;
      }
    } else if (fit & OBJ_PICFIT_PROPORTIONS) {
      // Fits the picture inside both sides. For 400 by 800 in a box of 600 by 600, the full width
      // would need a height of 1200, so the height stays 600 and the width becomes 300.
      const int64_t h = dispW * natH / natW;
      if (h > dispH)
        dispW = dispH * natW / natH;
      else
        dispH = h;
    }
    if (fit & (OBJ_PICFIT_NATURAL | OBJ_PICFIT_PROPORTIONS)) {
      // The fitted pixels go back into the caller's rectangle as design units, 600 at resolution
      // 300 giving 2400. The left and top stay, and the object's frame below is made from the
      // result.
      rect[2] = Clamp32(rect[0] + dispW * 1200 / resX);
      rect[3] = Clamp32(rect[1] + dispH * 1200 / resY);
    }
  }
  record->displayWidth = ClampU16(dispW);
  record->displayHeight = ClampU16(dispH);

  auto* p = static_cast<PICTURESTR*>(objAllocate(d, OBJ_PICTURE));
  if (!p) return nullptr;
  p->picture = static_cast<GXPICSTR*>(vpAlloc(d->pools[0], sizeof(GXPICSTR)));
  if (!p->picture) {
    vmFree(p);
    return nullptr;
  }
  *p->picture = *record;
  objLinkPicture(d, p);
  p->colour2 = 7;
  p->page = -1;
  if (view) {
    p->design = view->design;
    p->block = view->block;
    p->layout = view->layout;
  }
  p->designFlags = 0;
  p->fieldNumber = 0;
  if (fit & OBJ_PICFIT_PROPORTIONS) p->flags |= kKeepProportions;
  if (fit & OBJ_PICFIT_EMBED) p->flags |= kEmbedded;
  const RECT content{rect[0], rect[1], rect[2], rect[3]};
  objInitHeader(OBJ_PICTURE, p, &content, page, margin, nullptr);
  // The picture's offset is read from the object's margins, so this has to follow objInitHeader,
  // which is given the margin.
  p->pictureX = p->marginLeft;
  p->pictureY = p->marginTop;
  p->pictureWidth = rect[2] - rect[0];
  p->pictureHeight = rect[3] - rect[1];
  return p;
}

PICTURESTR* objNewPictureObject(DOCUMENTSTR* d, VIEWSTR* view, int32_t rect[4], int32_t page, int32_t margin,
                                int32_t fit, const GXPICSTR* given) {
  if (!d || !rect) return nullptr;
  // The designer option is only the starting value: the file dialog may change it, while a given
  // record keeps it.
  int32_t embed = (appOptionWord() & kOptionEmbed) ? 1 : 0;
  GXPICSTR record{};
  if (given) {
    record = *given;
  } else {
    char16_t path[261] = {};
    int32_t format = -1;
    if (!dlgOpenPicture(view ? view->window : HWND(), d, view, path, &embed, &format, 1, -1, 0, nullptr))
      return nullptr;
    gxSetPictureName(&record, path, 0, 0, 0);
  }
  char16_t path[261];
  std::memcpy(path, record.fileName, sizeof path);
  // Forces an end to the name, so n is at most 260 and the merge text can be copied with its
  // terminator.
  path[260] = 0;
  const size_t n = Units(path);
  // A name ending in "}" is taken as a merge reference and is loaded through the merge field, not
  // as a file path.
  const bool merge = n > 0 && path[n - 1] == u'}';
  int32_t isCopy = 0;
  char16_t* mergeText = nullptr;
  if (merge) {
    mergeText = static_cast<char16_t*>(vpAlloc(d->pools[0], static_cast<uint32_t>((n + 1) * sizeof(char16_t))));
    if (!mergeText) return nullptr;
    std::memcpy(mergeText, path, (n + 1) * sizeof(char16_t));
    if (objLoadMergePicture(d, &record, mergeText) != 0) {
      vmFree(mergeText);
      ErrorBox(view, kInvalidPicture);
      return nullptr;
    }
  } else {
    if (!objCopyFromRemovable(path, &isCopy)) return nullptr;
    // The record still names the removable drive, so it must be renamed to the copy before
    // loading.
    if (isCopy) gxSetPictureName(&record, path, 0, 1, 0);
    if (gxLoadPicture(nullptr, &record) != 0) {
      objShowPictureLoadError(view ? view->window : HWND(), path);
      // The temporary copy has no object to belong to yet, so each failure from here on must
      // remove it.
      if (isCopy) gxRemove(path);
      return nullptr;
    }
  }
  PICTURESTR* p = objCreatePictureObject(d, view, &record, rect, page, margin,
                                         OBJ_PICFIT_PROPORTIONS | (fit ? OBJ_PICFIT_NATURAL : 0));
  if (!p) {
    vmFree(mergeText);
    if (isCopy) gxRemove(path);
    return nullptr;
  }
  if (embed) p->flags |= kEmbedded | kEmbeddedByChoice;
  d->modified = 1;
  // The frame takes the program's default box for new objects (its lines
  // and flag word; the Borders command without a selection sets it), or
  // no lines while that was never given values; each inset is the width of
  // its side's line.
  winInitLineSpecs(p->border.sides, 4);
  if (const CELLBORDERSTR* box = objDefaultBoxBorder()) {
    bool given = false;
    for (const BORDERLINESTR& side : box->sides) given |= side.kind || side.color || side.width[0];
    // A box with no kind, colour or width on any side counts as never set, and the initial line
    // specs stay.
    if (given) {
      for (int32_t k = 0; k < 4; ++k) p->border.sides[k] = box->sides[k];
      p->border.freeWord = box->freeWord;
    }
  }
  // Insets and border sides are numbered differently: insets 0, 1, 2 and 3 take sides 2, 0, 3 and
  // 1.
  p->insets[0] = static_cast<int16_t>(objBorderWidth(&p->border.sides[2]));
  p->insets[1] = static_cast<int16_t>(objBorderWidth(&p->border.sides[0]));
  p->insets[2] = static_cast<int16_t>(objBorderWidth(&p->border.sides[3]));
  p->insets[3] = static_cast<int16_t>(objBorderWidth(&p->border.sides[1]));
  // A temporary copy goes into the document when it is saved.
  if (isCopy) {
    p->picture->flags |= GXPIC_TEMPORARY;
    p->flags |= kEmbedded;
  }
  // The object takes over the merge text, which is null for a plain file; until here the failure
  // paths had to free it.
  p->mergeName = mergeText;
  return p;
}

int32_t objAddPicture(DOCUMENTSTR* d, VIEWSTR* view) {
  if (!d || !view) return 0;
  const DRAGSTATESTR* g = viewDragState();
  int32_t rect[4] = {g->dragRect[0], g->dragRect[1], g->dragRect[2], g->dragRect[3]};
  const int32_t page = g->page;
  int32_t fit = 0;
  // A rectangle without width or height, or one drawn backwards, is treated as a click.
  if (rect[2] <= rect[0] || rect[3] <= rect[1]) {
    // A click: the picture may take its natural size up to the page's
    // right and bottom.
    int16_t limits[4] = {};
    objGetPositionLimits(view, nullptr, limits, nullptr, page, 0);
    rect[2] = limits[2];
    rect[3] = limits[3];
    fit = 1;
  }
  if (view->window) InvalidateRect(view->window, nullptr, 0);
  PICTURESTR* p = objNewPictureObject(d, view, rect, page, kToolMargin, fit, nullptr);
  if (!p) return 0;
  // The object is already in the document's picture list, so a failed link must free it through
  // objFree.
  if (!objLinkToPage(d, p, nullptr, page, 0)) {
    objFree(d, p);
    return 0;
  }
  txtMarkObjectTextChanged(p);
  viewInvalidateObject(view, p);
  viewSelectObject(view, nullptr, 0);
  viewSelectObject(view, p, 0);
  // This call receives the view and not the picture, so it comes after the new picture has been
  // made the selection.
  docUndoObjectCopies(view, kUndoNewObject);
  objReflowAround(d, p);
  return 1;
}

int32_t objInsertPictureInText(VIEWSTR* view, OBJECTSTR* object) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d || view->selectionMode > 1 || !view->editStore) return 0;
  OBJECTSTR* made = nullptr;
  if (!object) {
    // The new picture takes the caret line's free stretch for its width,
    // from the top of the line's text down as far as its height needs.
    const TEXTPOSSTR& at = view->selEnds[SELEND_CARET].position;
    const PARAGRAPHSTR* para = at.paragraph;
    if (!para || !para->runs || at.line >= para->runCount) return 0;
    const TEXTRUNSTR& line = para->runs[at.line];
    // The open bottom never limits the height, as the natural fit used here checks the width
    // alone.
    int32_t rect[4] = {line.left, line.y, line.right, INT32_MAX};
    if (rect[2] <= rect[0]) return 0;
    made = objNewPictureObject(d, view, rect, -1, 0, 1, nullptr);
    if (!made) return 0;
    object = made;
  }
  if (!objInsertInline(view, object, 1)) {
    // Only a picture made here is freed; an object passed in stays with the caller.
    if (made) objFree(d, made);
    return 0;
  }
  return 1;
}
