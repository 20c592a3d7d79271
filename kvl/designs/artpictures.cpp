// Pictures put into a design: sized by their resolution and the one-inch
// rule, placed on the current design side, fitted into the label and made
// a picture object with undo; the clip-art browser; pictures scanned as a
// picture or as the background.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/objtypes.h"
#include "canvas/paint.h"
#include "canvas/picturecreate.h"
#include "designs/artpictures.h"
#include "designs/bgchoice.h"
#include "designs/bgcommands.h"
#include "designs/bgfolders.h"
#include "designs/designcmds.h"
#include "designs/designs.h"
#include "designs/drawing.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/fileops.h"
#include "gxmemman/findfile.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "gxwin/picture.h"
#include "gxwin/scanner.h"
#include "kvos/utf.h"
#include "stocks/layoutgeom.h"
#include "text/textedit.h"

namespace {

constexpr int32_t kUndoNewObject = 27, kPictureMargin = 120, kPointerTool = 5;
// The object's flags of a picture kept in the document by choice.
constexpr uint32_t kEmbeddedAsChosen = OF_TYPE_2000 | OF_TYPE_1000;
// The picture's options bit of the second option: the canvas scales the
// picture to fill its frame, cropped equally on both overflowing sides.
constexpr uint32_t kFillsFrame = 0x4000;

int64_t Div(int64_t a, int64_t b) { return b ? a / b : 0; }

}  // namespace

void artFitRect(RECT* rect, const RECT* bounds, int32_t keepAspect) {
  if (!rect || !bounds) return;
  const int64_t w = rect->right - rect->left, h = rect->bottom - rect->top;
  const int64_t W = bounds->right - bounds->left, H = bounds->bottom - bounds->top;
  int64_t nw = w, nh = h;
  if (!keepAspect) {
    nw = std::min(w, W);
    nh = std::min(h, H);
  } else if (W < w) {
    if (H < Div(h * W, w)) {
      nw = Div(w * H, h);
      nh = H;
    } else {
      nw = W;
      nh = Div(h * W, w);
    }
  } else if (H < h) {
    nw = Div(w * H, h);
    nh = H;
  }
  rect->right = static_cast<int32_t>(rect->left + nw);
  rect->bottom = static_cast<int32_t>(rect->top + nh);
  if (rect->right > bounds->right) {
    const int32_t dx = rect->right - bounds->right;
    rect->left -= dx;
    rect->right -= dx;
  }
  if (rect->bottom > bounds->bottom) {
    const int32_t dy = rect->bottom - bounds->bottom;
    rect->top -= dy;
    rect->bottom -= dy;
  }
}

void artPictureSize(int32_t pixelWidth, int32_t pixelHeight, int32_t resolutionX, int32_t resolutionY, int32_t* width,
                    int32_t* height) {
  if (resolutionX <= 0) resolutionX = 300;
  if (resolutionY <= 0) resolutionY = 300;
  int64_t w = int64_t{pixelWidth} * 1200 / resolutionX, h = int64_t{pixelHeight} * 1200 / resolutionY;
  const int64_t sum = w + h;
  if ((sum < 2400 || sum > 4800) && pixelWidth > 0 && pixelHeight > 0) {
    // The shorter side becomes one inch, the longer keeps the proportions.
    if (pixelWidth == pixelHeight) {
      w = h = 1200;
    } else if (pixelWidth < pixelHeight) {
      w = 1200;
      h = int64_t{pixelHeight} * 1200 / pixelWidth;
    } else {
      h = 1200;
      w = int64_t{pixelWidth} * 1200 / pixelHeight;
    }
  }
  if (width) *width = static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX / 4));
  if (height) *height = static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX / 4));
}

int32_t artInsertPicture(VIEWSTR* view, const ARTINSERTSTR* request) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  LAYOUTSETSTR* set = d ? d->layoutSet : nullptr;
  if (!set || !request || !request->path || !*request->path || view->block < 0 || view->layout < 0) return 0;
  GXPICSTR record{};
  // A name ending in "}" is a merge field's reference: the record shows the
  // file the current record names (or the placeholder) and the object
  // keeps the reference, so each record prints its own picture.
  const size_t n = kvos::U16Len(request->path);
  const bool merge = request->path[n - 1] == u'}';
  char16_t* mergeText = nullptr;
  if (merge) {
    if (n >= 261 || !d->pools[0]) return 0;
    mergeText = static_cast<char16_t*>(vpAlloc(d->pools[0], static_cast<uint32_t>((n + 1) * sizeof(char16_t))));
    if (!mergeText) return 0;
    std::memcpy(mergeText, request->path, (n + 1) * sizeof(char16_t));
    if (objLoadMergePicture(d, &record, mergeText) != 0) {
      vmFree(mergeText);
      return 0;
    }
  } else {
    gxSetPictureName(&record, request->path, 0, request->temporary ? 1 : 0, 0);
    if (!record.fileName[0] || gxLoadPicture(nullptr, &record) != 0) return 0;
  }
  if (merge) {
    // The file changes with the record: nothing is copied.
  } else if (request->temporary) {
    record.flags |= GXPIC_TEMPORARY;
  } else if (request->firstOption) {
    // Kept in the project: the picture takes a copy of its own, so that
    // its data is there at the next save whatever becomes of the file it
    // came from (a downloaded picture's file is removed at once). Without
    // a copy it is shown from its file as before.
    char16_t copy[261] = {};
    gxCopyString(copy, record.fileName, 261);
    if (objExtractToTempFile(copy, &record, 0) == 0) {
      GXPICSTR own{};
      gxSetPictureName(&own, copy, 0, 1, 0);
      if (gxLoadPicture(nullptr, &own) == 0) {
        own.flags |= GXPIC_TEMPORARY;
        record = own;
      } else {
        gxRemove(copy);
      }
    }
  }
  int32_t w = request->width, h = request->height;
  if (w == 0 || h == 0)
    artPictureSize(record.naturalWidth, record.naturalHeight, record.resolutionX, record.resolutionY, &w, &h);
  const int32_t design = view->design >= 0 ? view->design : 0;
  const int32_t kind = view->side == 1 ? 6 : 5;
  const int32_t page = stkDesignPageIndex(set, view->block, design, kind, view->layout);
  RECT label{};
  int32_t rotation = 0;
  if (page < 0 || page >= d->pageCount ||
      !stkLabelRect(set, view->block, design, kind, 0, &label, &rotation, view->layout)) {
    vmFree(mergeText);
    return 0;
  }
  RECT r{label.left + request->x, label.top + request->y, label.left + request->x + w, label.top + request->y + h};
  artFitRect(&r, &label, 1);
  // The first option keeps the picture's data in the document (embedded, as
  // chosen); a temporary file always goes in, as it is deleted with the
  // picture when the document closes.
  const int32_t keep = (request->firstOption || request->temporary) && !merge ? 1 : 0;
  if (!artCreatePictureObject(view, &record, &r, page, keep, request->secondOption, mergeText)) return 0;
  docSetViewTool(view, kPointerTool);
  return 1;
}

int32_t artCreatePictureObject(VIEWSTR* view, GXPICSTR* picture, const RECT* rect, int32_t page, int32_t firstOption,
                               int32_t secondOption, char16_t* mergeText) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d || !picture || !rect) {
    vmFree(mergeText);
    return 0;
  }
  int32_t r[4] = {rect->left, rect->top, rect->right, rect->bottom};
  // The rectangle is the picture's: the object takes it as it is.
  PICTURESTR* p = objCreatePictureObject(d, view, picture, r, page, kPictureMargin, 0);
  if (!p) {
    vmFree(mergeText);
    return 0;
  }
  p->mergeName = mergeText;
  if (firstOption) p->flags |= kEmbeddedAsChosen;
  // The second option: the picture fills its frame.
  if (secondOption) p->options |= kFillsFrame;
  p->layout = view->layout;
  p->block = view->block;
  p->design = view->design >= 0 ? view->design : 0;
  if (!objLinkToPage(d, p, nullptr, page, 0)) {
    objFree(d, p);
    return 0;
  }
  txtMarkObjectTextChanged(p);
  viewInvalidateObject(view, p);
  viewSelectObject(view, nullptr, 0);
  viewSelectObject(view, p, 0);
  docUndoObjectCopies(view, kUndoNewObject);
  objReflowAround(d, p);
  d->modified = 1;
  return 1;
}

int32_t artInsertPictureFile(VIEWSTR* view, const char16_t* path, int32_t temporary, int32_t secondOption,
                             int32_t firstOption) {
  ARTINSERTSTR request{};
  request.x = request.y = 900;
  request.path = path;
  request.temporary = temporary;
  request.firstOption = firstOption;
  request.secondOption = secondOption;
  return artInsertPicture(view, &request);
}

int32_t artClipArtBrowser(VIEWSTR* view, int32_t browser, int32_t titleId, const char16_t* root) {
  if (!view || !view->document) return 1;
  char16_t file[261] = {};
  int32_t firstOption = 1, secondOption = 0;
  if (browser) {
    std::vector<ARTBROWSEROOT> roots;
    const char16_t* clipart = root && *root ? root : nullptr;
    if (clipart) {
      const struct {
        const char16_t* label;
        const char16_t* folder;
      } named[] = {{u"Media Symbols", u"media"}, {u"Classic Clipart", u"classic"}, {u"Enhanced Clipart", u"svg"}};
      for (const auto& n : named) {
        std::u16string folder = clipart;
        if (folder.back() != u'/' && folder.back() != u'\\') folder += u'/';
        folder += n.folder;
        if (gxDirExists(folder.c_str())) roots.push_back(ARTBROWSEROOT{n.label, folder});
      }
      // The clip art downloaded from the online content.
      const char16_t* online = mfOnlineClipartFolder();
      if (online && *online && gxDirExists(online)) roots.push_back(ARTBROWSEROOT{u"Tarnwell", online});
    }
    // The clip-art folders remember "ClipartSelectDir", the plain browser
    // "UserPictureDir".
    const int32_t answer = artPictureBrowser(view->window, roots, titleId, file, clipart ? 99 : 161);
    if (answer == -4) return 2;
    if (answer != 1) return 1;
  } else {
    int32_t format = -1;
    if (!dlgOpenPicture(view->window, view->document, view, file, &firstOption, &format, 1, -1, 0, &secondOption))
      return 1;
  }
  if (file[0]) artInsertPictureFile(view, file, 0, secondOption, firstOption);
  return 1;
}

int32_t artTwainAcquire(DOCUMENTSTR* document, LAYOUTSETSTR* set, int32_t layout, int32_t asBackground) {
  VIEWSTR* view = document ? winDocumentView(document) : nullptr;
  if (!view || !set) return 0;
  char16_t file[261] = {};
  if (!gxTwainAcquire(view->window, file, 261)) return 0;
  if (!asBackground) {
    // A temporary file: the picture keeps a copy of its own.
    artInsertPictureFile(view, file, 1, 0, 1);
    return 0;
  }
  BLOCKSTR* block = mfBlock(set, layout, view->block);
  if (!block || view->block < 0 || view->design < 0 || view->design >= block->designCount || !block->rows) {
    gxRemoveFile(file, 1);
    return 0;
  }
  const int32_t side = view->side == 1 ? 1 : 0;
  LABELDESIGNSTR* row = &block->rows[view->design];
  MFDESIGNSTR* adaptive = mfBlockDesign(set, layout, view->block);
  uint16_t placement = 0;
  int32_t scale = 100, zoom = 100, brightness = 0, offsets[2] = {0, 0};
  mfSideBackgroundInfo(adaptive, view->block, row, side, nullptr, &placement, &scale, &zoom, nullptr, &brightness,
                       offsets, nullptr);
  mfSetBackground(set, adaptive, block, view->block, row, side, file, placement, scale ? scale : 100, zoom, 0,
                  brightness, 0, offsets, layout);
  if (view->window) InvalidateRect(view->window, nullptr, 1);
  return 0;
}
