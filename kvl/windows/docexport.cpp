// Design images: a design cell drawn as the print pass draws it into an
// image of the asked size, and saved through the window library's image
// files. A disc label saved as PNG is transparent outside its disc and
// inside its centre hole.
#include "windows/docexport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "designs/designs.h"
#include "designs/drawing.h"
#include "doc/document.h"
#include "doc/frameservices.h"
#include "doc/layoutset.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxmemman/dates.h"
#include "gxmemman/findfile.h"
#include "gxmemman/path.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgwindow.h"
#include "gxwin/filedlg.h"
#include "gxwin/gdi.h"
#include "gxwin/imagefile.h"
#include "gxwin/largeicon.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"
#include "layout/doclayout.h"
#include "printing/printing.h"
#include "printing/printjob.h"
#include "stocks/board.h"
#include "stocks/layoutgeom.h"
#include "text/charfmt.h"
#include "windows/docframe.h"
#include "windows/docwindow.h"
#include "windows/layoutsetup.h"
#include "windows/winerror.h"
#include "windows/winmsg.h"

namespace {

constexpr uint16_t kDisc = 0x2000, kNoOutline = 0x1000;
constexpr COLORREF kOutline = 0xC0C0C0;  // RGB (192, 192, 192)

// A cell with its -1 parts resolved from the view.
struct Cell {
  int32_t layout, block, design, side;
};

bool Resolve(VIEWSTR* view, LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design, int32_t side,
             Cell* out) {
  if (!set) return false;
  auto pick = [](int32_t given, int32_t current) { return given >= 0 ? given : std::max(current, 0); };
  Cell c{pick(layout, view ? view->layout : 0), pick(block, view ? view->block : 0),
         pick(design, view ? view->design : 0), pick(side, view ? view->side : 0)};
  if (c.layout >= set->layoutCount || c.layout >= LAYOUTSET_MAX_LAYOUTS || !set->blocks[c.layout]) return false;
  if (c.block >= stkBlockCount(set, c.layout) || c.block >= LAYOUT_MAX_BLOCKS) return false;
  const BLOCKSTR* b = mfBlock(set, c.layout, c.block);
  if (!b || c.design >= std::max(b->designCount, 1) || c.side > 1) return false;
  *out = c;
  return true;
}

bool CellRect(LAYOUTSETSTR* set, const Cell& c, RECT* out, RECT* inner) {
  if (!stkLabelRect(set, c.block, c.design, c.side ? 6 : 5, 0x2 | 0x4, out, nullptr, c.layout)) return false;
  if (out->right <= out->left || out->bottom <= out->top) return false;
  SIZE margin{0, 0};
  stkBlockExtent(set, c.block, &margin, 0x2, c.layout);
  *inner = RECT{out->left + margin.cx, out->top + margin.cy, out->right - margin.cx, out->bottom - margin.cy};
  return true;
}

}  // namespace

int32_t winCellRect(VIEWSTR* view, LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design, int32_t side,
                    RECT* out) {
  Cell c{};
  RECT r{}, inner{};
  if (!out || !Resolve(view, set, layout, block, design, side, &c) || !CellRect(set, c, &r, &inner)) return 0;
  *out = r;
  return 1;
}

void winExportMaxSize(const RECT& cell, int32_t* maxWidth, int32_t* maxHeight) {
  const double w = cell.right - cell.left, h = cell.bottom - cell.top;
  int32_t mw = 0, mh = 0;
  if (w > 0 && h > 0) {
    mw = static_cast<int32_t>(std::floor(WIN_EXPORT_MAX_PIXELS * std::sqrt(w / h)));
    mh = static_cast<int32_t>(static_cast<int64_t>(mw) * static_cast<int64_t>(h) / static_cast<int64_t>(w));
  }
  if (maxWidth) *maxWidth = mw;
  if (maxHeight) *maxHeight = mh;
}

namespace {

// The cell drawn into a bitmap context of width x height; null when it
// cannot be. The caller deletes the context.
HDC RenderCellDC(VIEWSTR* view, LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design, int32_t side,
                 int32_t width, int32_t height, int32_t fit, int32_t outline, int32_t background) {
  Cell c{};
  RECT r{}, inner{};
  if (width < 1 || height < 1 || !Resolve(view, set, layout, block, design, side, &c) || !CellRect(set, c, &r, &inner))
    return nullptr;
  DOCUMENTSTR* d = view && view->document ? view->document : set->document;
  if (!d) return nullptr;
  HDC dc = gxGetDIBDC(width, height);
  if (!dc) return nullptr;
  gxSetPseudoPrintDC(dc, 1);
  VIEWSTR drawView{};
  drawView.document = d;
  drawView.zoom = 1200;
  drawView.layout = c.layout;
  drawView.block = c.block;
  drawView.design = c.design;
  drawView.side = c.side;
  drawView.currentPage = -1;
  winSetupViewDC(dc, &drawView);
  const int64_t rw = r.right - r.left, rh = r.bottom - r.top;
  int64_t vw = width, vh = height;
  if (fit) {
    vh = rh * width / rw;
    if (vh > height) {
      vh = height;
      vw = rw * height / rh;
    }
    vw = std::max<int64_t>(vw, 1);
    vh = std::max<int64_t>(vh, 1);
  }
  gxSetMapMode(dc, GX_MM_ANISOTROPIC);
  gxSetWindowExt(dc, static_cast<int32_t>(rw), static_cast<int32_t>(rh), nullptr);
  gxSetViewportExt(dc, static_cast<int32_t>(vw), static_cast<int32_t>(vh), nullptr);
  gxSetWindowOrg(dc, r.left, r.top, nullptr);
  gxSetViewportOrg(dc, static_cast<int32_t>((width - vw) / 2), static_cast<int32_t>((height - vh) / 2), nullptr);
  // Labels printed past their edge (label offsets) are drawn only as far
  // as the printer goes.
  SIZE offsets{0, 0};
  stkBlockExtent(set, c.block, &offsets, 0x10, c.layout);
  if (offsets.cx > 0 || offsets.cy > 0)
    gxIntersectClipRect(dc, r.left + std::max<LONG>(offsets.cx, 0), r.top + std::max<LONG>(offsets.cy, 0),
                        r.right - std::max<LONG>(offsets.cx, 0), r.bottom - std::max<LONG>(offsets.cy, 0));
  const int32_t page = stkDesignPageIndex(set, c.block, c.design, c.side ? 6 : 5, c.layout);
  MFDESIGNSTR* adaptive = set->designs[c.layout] ? set->designs[c.layout][c.block] : nullptr;
  const uint16_t viewFlags = d->viewFlags;
  const int32_t backgroundBefore = mfDrawDesignBackground;
  mfDrawDesignBackground = background ? 1 : 0;
  const int32_t drawn = mfDrawDesign(dc, nullptr, &drawView, set, adaptive, c.layout, page, c.block, c.design, 0,
                                     outline, c.side, &inner, &inner, nullptr, nullptr, 1);
  mfDrawDesignBackground = backgroundBefore;
  // Pictures dropped while drawing stay available to the views.
  d->viewFlags = viewFlags;
  const uint16_t flags = stkBlockFlags(set, c.block, c.layout);
  if (drawn && outline && !(flags & kNoOutline)) {
    SIZE holeExtent{0, 0};
    stkBlockExtent(set, c.block, &holeExtent, 0x4 | 0x8, c.layout);
    int32_t hole = 0, holeBleed = 0;
    stkBlockCentreHole(set, c.block, c.layout, &hole, &holeBleed);
    HPEN pen = gxCreatePen(0, 1, kOutline);
    HPEN oldPen = gxSelectPen(dc, pen);
    HBRUSH oldBrush = gxSelectBrush(dc, nullptr);
    if (flags & kDisc) {
      gxEllipse(dc, inner.left, inner.top, inner.right, inner.bottom);
    } else {
      HBRUSH grey = gxCreateSolidBrush(kOutline);
      gxFrame(dc, &inner, gxDdxToLdx(dc, 1), gxDdyToLdy(dc, 1), grey);
      gxDeleteBrush(grey);
    }
    stkDrawCentreHole(dc, &inner, holeExtent, hole, holeBleed, pen, nullptr, 0, 0);
    gxSelectBrush(dc, oldBrush);
    gxSelectPen(dc, oldPen);
    gxDeletePen(pen);
  }
  txtReleaseDCFonts(dc);
  if (!drawn) {
    gxDeleteDC(dc);
    return nullptr;
  }
  return dc;
}

// The disc mask of an image of a disc label: a pixel is transparent when
// it lies outside the ellipse inscribed in the image, or inside the centre
// hole less its bleed.
struct DiscMask {
  int64_t a = 0, b = 0;     // the image's integer half width and height
  int64_t rx = 0, ry = 0;   // the hole's radius across each axis, in pixels
  bool hole = false;
};

// Whether the block is a disc, with its mask for an image of width x height.
bool MakeDiscMask(LAYOUTSETSTR* set, const Cell& c, int64_t w, int64_t h, DiscMask* out) {
  if (!(stkBlockFlags(set, c.block, c.layout) & kDisc)) return false;
  DiscMask m;
  m.a = w / 2;
  m.b = h / 2;
  if (m.a < 1 || m.b < 1) return false;
  // The hole's radius less its bleed, in pixels across each axis of the
  // label with its margins.
  int32_t hole = 0, holeBleed = 0;
  stkBlockCentreHole(set, c.block, c.layout, &hole, &holeBleed);
  SIZE label{0, 0}, margin{0, 0};
  stkBlockExtent(set, c.block, &label, 0x4 | 0x8, c.layout);
  stkBlockExtent(set, c.block, &margin, 0x2, c.layout);
  const int64_t radius = hole > 0 ? hole / 2 - holeBleed : 0;
  const int64_t spanX = int64_t{label.cx} + 2 * margin.cx, spanY = int64_t{label.cy} + 2 * margin.cy;
  m.rx = radius > 0 && spanX > 0 ? w * radius / spanX : 0;
  m.ry = radius > 0 && spanY > 0 ? h * radius / spanY : 0;
  m.hole = radius > 0;
  *out = m;
  return true;
}

// Row i of the mask: 0 for a transparent pixel, 255 for an opaque one.
void DiscMaskRow(void* data, int32_t i, int32_t width, uint8_t* alpha) {
  const DiscMask& m = *static_cast<const DiscMask*>(data);
  const int64_t dy = i - m.b;
  for (int32_t j = 0; j < width; ++j) {
    const int64_t dx = j - m.a;
    // (dx / a)^2 + (dy / b)^2 > 1, kept in integers.
    const bool outside = dx * dx * m.b * m.b + dy * dy * m.a * m.a > m.a * m.a * m.b * m.b;
    const bool inHole = m.hole && dy * dy + dx * dx <= m.rx * m.ry;
    alpha[j] = (outside || inHole) ? 0 : 255;
  }
}

// The window library's writer of a file type code: the bitmap entry of the
// export dialog's list is written as a bitmap; codes the library has no
// writer for stay as they are (and are refused by it).
int32_t LibraryType(int32_t type) { return type == WIN_EXPORT_BMP_LISTED ? WIN_EXPORT_BMP : type; }

}  // namespace

GXIMG* winRenderCell(VIEWSTR* view, LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design, int32_t side,
                     int32_t width, int32_t height, int32_t fit, int32_t outline, int32_t background) {
  HDC dc = RenderCellDC(view, set, layout, block, design, side, width, height, fit, outline, background);
  if (!dc) return nullptr;
  GXIMG* image = gxGetIMGFromDC(dc);
  gxDeleteDC(dc);
  return image;
}

int32_t winApplyDiscMask(GXIMG* image, LAYOUTSETSTR* set, DOCUMENTSTR*, VIEWSTR* view, int32_t layout, int32_t block,
                         int32_t side, int32_t design) {
  Cell c{};
  if (!image || image->width < 1 || image->height < 1 ||
      image->pixels.size() != static_cast<size_t>(image->width) * static_cast<size_t>(image->height) ||
      !Resolve(view, set, layout, block, design, side, &c))
    return 1;
  DiscMask m;
  if (!MakeDiscMask(set, c, image->width, image->height, &m)) return 1;
  std::vector<uint8_t> alpha(static_cast<size_t>(image->width));
  for (int32_t i = 0; i < image->height; ++i) {
    DiscMaskRow(&m, i, image->width, alpha.data());
    uint32_t* row = image->pixels.data() + static_cast<size_t>(i) * static_cast<size_t>(image->width);
    for (int32_t j = 0; j < image->width; ++j) row[j] = (row[j] & 0x00FFFFFFu) | (uint32_t{alpha[j]} << 24);
  }
  image->mask = 1;
  return 1;
}

namespace {

// Why no image may be written under the name, or empty: a file that is
// already there is replaced only when it is a regular file named without a
// link, the user may write it (a read-only file stays, for every user) and
// it is not the document being exported.
std::string TargetRefusal(const char16_t* path, const DOCUMENTSTR* d) {
  const std::string native = kvos::NativePath(path);
  struct stat st;
  if (::lstat(native.c_str(), &st) != 0) return std::string();
  if (S_ISLNK(st.st_mode)) return "it is a link";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  GXFFSTR attrib{};
  if (gxGetFileAttrib(path, &attrib) && (attrib.attrib & GX_ATTR_READONLY)) return "the file is read-only";
  struct stat doc;
  if (d && d->path[0] && ::stat(kvos::NativePath(d->path).c_str(), &doc) == 0 && doc.st_dev == st.st_dev &&
      doc.st_ino == st.st_ino)
    return "it is the document being exported";
  return std::string();
}

std::string Utf8Text(uint32_t id) {
  char16_t buffer[256] = {};
  gxLoadString(nullptr, id, buffer, 256);
  return kvos::ToUtf8(buffer);
}

// The export of winExportDesignImage; `why` (when given) says what was
// wrong in words, beyond the error's message.
int32_t ExportImage(VIEWSTR* view, LAYOUTSETSTR* set, const char16_t* path, int32_t type, int32_t resolution,
                    int32_t width, int32_t height, int32_t outline, int32_t* error, std::string* why) {
  std::string ignoredWhy;
  if (!why) why = &ignoredWhy;
  *error = WIN_EXPORT_CANNOT_CREATE;
  Cell c{};
  RECT r{}, inner{};
  if (!path || !path[0]) {
    *why = "no file name";
    return 0;
  }
  if (!Resolve(view, set, -1, -1, -1, -1, &c) || !CellRect(set, c, &r, &inner)) {
    *why = "the document has no such design";
    return 0;
  }
  DOCUMENTSTR* d = view && view->document ? view->document : set->document;
  // A file that may not be replaced is refused before anything is drawn.
  const std::string refused = TargetRefusal(path, d);
  if (!refused.empty()) {
    *error = WIN_EXPORT_CANNOT_SAVE;
    *why = Utf8Text(WIN_EXPORT_CANNOT_SAVE) + ": " + refused;
    return 0;
  }
  if (d) {
    gxGetCurrentTime(&d->lastExportTime);
  }
  if (view) {
    const LAYCELLSTR cell{set, c.layout, c.block, c.side, c.design};
    layLayOutDocument(d, view, LAY_EXPORT, 0, &cell);
  }
  const int64_t rw = r.right - r.left, rh = r.bottom - r.top;
  int64_t w = width, h = height;
  if (w < 0 || h < 0) {
    if (resolution < 1) {
      *why = "no resolution";
      return 0;
    }
    w = rw * resolution / 1200;
    h = rh * resolution / 1200;
  }
  if (resolution < 0) resolution = static_cast<int32_t>(std::clamp<int64_t>(w * 1200 / rw, 1, 65535));
  // The largest image: refused before anything is drawn.
  int32_t maxW = 0, maxH = 0;
  winExportMaxSize(r, &maxW, &maxH);
  // (The height follows the width, rounded: one pixel of slack.)
  if (w < WIN_EXPORT_MIN_WIDTH || w > maxW || h < 1 || h > int64_t{maxH} + 1) {
    *error = WIN_EXPORT_WIDTH_RANGE;
    *why = "the image would be " + std::to_string(w) + " x " + std::to_string(h) + " pixels, larger than " +
           std::to_string(maxW) + " x " + std::to_string(maxH) + " or smaller than " +
           std::to_string(WIN_EXPORT_MIN_WIDTH) + " pixels wide";
    std::string range = Utf8Text(WIN_EXPORT_WIDTH_RANGE);
    for (const int32_t v : {WIN_EXPORT_MIN_WIDTH, maxW}) {
      const size_t at = range.find("%d");
      if (at != std::string::npos) range.replace(at, 2, std::to_string(v));
    }
    *why += " (" + range + ")";
    return 0;
  }
  if (resolution < 1 || resolution > 65535) {
    *why = "the resolution " + std::to_string(resolution) + " is outside 1 to 65535";
    return 0;
  }
  // The pixels go from the drawing straight to the file, the disc mask
  // given row by row, without an image copied between them.
  HDC dc = RenderCellDC(view, set, c.layout, c.block, c.design, c.side, static_cast<int32_t>(w),
                        static_cast<int32_t>(h), 0, outline, type != WIN_EXPORT_PNG);
  if (!dc) {
    *why = Utf8Text(WIN_EXPORT_CANNOT_CREATE);
    return 0;
  }
  DiscMask mask;
  const bool masked = type == WIN_EXPORT_PNG && MakeDiscMask(set, c, w, h, &mask);
  const BOOL saved = gxSaveDCImage(dc, LibraryType(type), path, resolution, masked ? DiscMaskRow : nullptr, &mask);
  gxDeleteDC(dc);
  if (!saved) {
    *error = WIN_EXPORT_CANNOT_SAVE;
    *why = Utf8Text(WIN_EXPORT_CANNOT_SAVE);
    return 0;
  }
  *error = 0;
  why->clear();
  return 1;
}

}  // namespace

int32_t winExportDesignImage(VIEWSTR* view, LAYOUTSETSTR* set, const char16_t* path, int32_t type,
                             int32_t resolution, int32_t width, int32_t height, int32_t outline, int32_t* error) {
  int32_t ignored = 0;
  return ExportImage(view, set, path, type, resolution, width, height, outline, error ? error : &ignored, nullptr);
}

// The export a control file asks for (Print\PreviewBmp): the selected cell
// (Print\Select) or the view's current one, the stock drawn when asked.
int32_t winExportDesignImage(VIEWSTR* view, const PRINTREQSTR* request, std::string* why) {
  std::string ignoredWhy;
  if (!why) why = &ignoredWhy;
  why->clear();
  DOCUMENTSTR* d = view ? view->document : nullptr;
  LAYOUTSETSTR* set = d ? d->layoutSet : nullptr;
  if (!request || !set) {
    *why = "the document has no layouts";
    return 0;
  }
  const int32_t layout = view->layout, block = view->block, design = view->design;
  if (request->selectionOn) {
    // The selection names a layout, a block of it and a design of that
    // block, each counted from 0: the first that is not there is named.
    Cell c{};
    const char* missing = nullptr;
    if (request->stock < 0 || !Resolve(view, set, request->stock, 0, 0, -1, &c)) missing = "layout";
    else if (request->block < 0 || !Resolve(view, set, request->stock, request->block, 0, -1, &c)) missing = "block";
    else if (request->design < 0 || !Resolve(view, set, request->stock, request->block, request->design, -1, &c))
      missing = "design";
    if (missing) {
      *why = std::string("Print\\Select names layout ") + std::to_string(request->stock) + ", block " +
             std::to_string(request->block) + ", design " + std::to_string(request->design) +
             ": the document has no such " + missing;
      return 0;
    }
    view->layout = request->stock;
    view->block = request->block;
    view->design = request->design;
  }
  int32_t error = 0;
  const int32_t done = ExportImage(view, set, request->pictureFile, request->pictureType, request->dpi,
                                   request->width, request->height, request->drawStock, &error, why);
  view->layout = layout;
  view->block = block;
  view->design = design;
  return done;
}

// ---------------------------------------------------------------------------
// The Export Design command and its file dialog.

namespace {

constexpr const char16_t* kExportSection = u"Export";
constexpr int32_t kExportFolder = 133, kExportPdfFolder = 159;  // the user-folder keys
constexpr uint16_t kTipBit = 0x8000;
constexpr uint32_t kIconExclamation = 0x30;

std::u16string LoadText(uint32_t id) {
  char16_t buffer[512] = {};
  gxLoadString(nullptr, id, buffer, 512);
  return buffer;
}

// Entry n (from 1) of a string list of the designer's resources.
std::u16string ListEntry(uint32_t list, int32_t n) {
  int32_t count = 0;
  const char16_t* const* entries = gxLoadStringArray(nullptr, list, &count);
  if (!entries || n < 1 || n > count) return u"";
  return entries[n - 1];
}

// The two "%d" of a text replaced by the numbers.
std::u16string WithNumbers(std::u16string text, int32_t a, int32_t b) {
  for (int32_t v : {a, b}) {
    const size_t at = text.find(u"%d");
    if (at == std::u16string::npos) break;
    const std::string digits = std::to_string(v);
    text.replace(at, 2, std::u16string(digits.begin(), digits.end()));
  }
  return text;
}

void PutNumber(GXGENDIALOGSTR& item, int32_t value) {
  if (!item.text || item.textSize <= 0) return;
  const std::string digits = std::to_string(value);
  int32_t i = 0;
  for (; i < static_cast<int32_t>(digits.size()) && i < item.textSize - 1; ++i) item.text[i] = digits[static_cast<size_t>(i)];
  item.text[i] = 0;
}

// The whole number of an item's text; false when it holds anything else.
bool ReadNumber(const GXGENDIALOGSTR& item, int32_t* out) {
  if (!item.text) return false;
  int64_t v = 0;
  int32_t i = 0, digits = 0;
  while (item.text[i] == u' ') ++i;
  for (; item.text[i] >= u'0' && item.text[i] <= u'9'; ++i, ++digits) {
    v = v * 10 + (item.text[i] - u'0');
    if (v > INT32_MAX) return false;
  }
  while (item.text[i] == u' ') ++i;
  if (!digits || item.text[i]) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

// The dialog's state: the request and the items it runs over (the file
// dialog's, once it opens), and the owner of its messages.
struct ExportDialog {
  WINEXPORTREQSTR* request;
  GXGENDIALOGSTR* items;
  int32_t count;
  HWND owner;
};
// The two export dialogs' identities to the window library.
constexpr uint8_t kImageClient[16] = {0x6B, 0x76, 0x6C, 0x2D, 0x65, 0x78, 0x70, 0x6F,
                                      0x72, 0x74, 0x2D, 0x69, 0x6D, 0x61, 0x67, 0x65};
constexpr uint8_t kPdfClient[16] = {0x6B, 0x76, 0x6C, 0x2D, 0x65, 0x78, 0x70, 0x6F,
                                    0x72, 0x74, 0x2D, 0x70, 0x64, 0x66, 0x2D, 0x31};
// Button texts of the two dialogs.
constexpr uint32_t kExportButton = 1922, kPdfButton = 1917;

void ShowSizes(ExportDialog& d) {
  if (d.request->pdf || d.count <= WIN_EXPORT_ITEM_HEIGHT) return;
  PutNumber(d.items[WIN_EXPORT_ITEM_WIDTH], d.request->width);
  PutNumber(d.items[WIN_EXPORT_ITEM_HEIGHT], d.request->height);
  d.items[WIN_EXPORT_ITEM_DPI].value = d.request->resolution;
}

int32_t Scale(int64_t a, int64_t b, int64_t c) { return c ? static_cast<int32_t>(std::clamp<int64_t>(a * b / c, 0, INT32_MAX)) : 0; }

}  // namespace

int32_t winExportFileTypeCode(int32_t position) {
  switch (position) {
    case 1: return 8;
    case 2: return 15;
    case 3: return 19;
    case 4: return 28;
    case 5: return 30;
    case 6: return 31;
    default: return 22;
  }
}

void winApplyExportExtension(char16_t* name, int32_t capacity, const char16_t* entry) {
  if (!name || capacity <= 0) return;
  std::u16string n = name;
  // The name's own extension: a "." after the last folder separator.
  const size_t slash = n.find_last_of(u"/\\");
  const size_t dot = n.rfind(u'.');
  if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)) n.erase(dot);
  std::u16string ext;
  if (entry) {
    const std::u16string e = entry;
    const size_t open = e.find(u'(');
    const size_t first = open == std::u16string::npos ? open : e.find(u'.', open);
    if (first != std::u16string::npos) {
      const size_t end = e.find_first_of(u";)", first);
      ext = e.substr(first, end == std::u16string::npos ? std::u16string::npos : end - first);
      if (ext.find(u'*') != std::u16string::npos) ext.clear();  // "(*.*)" names no extension
    }
  }
  n += ext;
  gxCopyString(name, n.c_str(), capacity);
}

void winExportComputeSizes(WINEXPORTREQSTR* r, int32_t fit) {
  if (!r || r->pdf || r->designWidth <= 0 || r->designHeight <= 0) return;
  r->width = Scale(r->designWidth, r->resolution, 1200);
  r->height = Scale(r->designHeight, r->resolution, 1200);
  if (!fit) return;
  if (r->width > r->height && r->width > r->maxWidth && r->maxWidth > 0) {
    r->height = Scale(r->height, r->maxWidth, r->width);
    r->width = r->maxWidth;
  } else if (r->height > r->maxHeight && r->maxHeight > 0) {
    r->width = Scale(r->width, r->maxHeight, r->height);
    r->height = r->maxHeight;
  } else {
    return;
  }
  r->resolution = std::max(1, Scale(r->width, 1200, r->designWidth));
}

namespace {

// OK in the export dialog: the resolution is taken; an image's width and
// height must be readable and the width between 10 and the largest
// (else their message, and the dialog stays open). True when accepted.
bool AcceptSizes(ExportDialog& d) {
  WINEXPORTREQSTR& r = *d.request;
  GXGENDIALOGSTR* items = d.items;
  const int64_t dpi = items[WIN_EXPORT_ITEM_DPI].value;
  if (dpi > 0 && dpi <= 65535) r.resolution = static_cast<int32_t>(dpi);
  if (r.pdf) return true;
  int32_t w = 0, h = 0;
  if (!ReadNumber(items[WIN_EXPORT_ITEM_WIDTH], &w) || !ReadNumber(items[WIN_EXPORT_ITEM_HEIGHT], &h)) {
    winErrorBox(d.owner, WIN_EXPORT_INVALID_WIDTH);
    return false;
  }
  if (w < WIN_EXPORT_MIN_WIDTH || w > r.maxWidth) {
    const std::u16string text = WithNumbers(LoadText(WIN_EXPORT_WIDTH_RANGE), WIN_EXPORT_MIN_WIDTH, r.maxWidth);
    gxMessageBoxHelp(d.owner, text.c_str(), GXMAKEINTRESOURCE(WIN_ERROR_TITLE_ID), MB_OK | kIconExclamation, 0);
    return false;
  }
  r.width = w;
  r.height = h;
  return true;
}

}  // namespace

LRESULT winExportDialogHook(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG || message == GX_FDN_FILEOK) {
    auto* request = reinterpret_cast<GXOPENFILENAME*>(lParam);
    auto* d = request ? reinterpret_cast<ExportDialog*>(request->hookData) : nullptr;
    if (!d || !d->request) return 0;
    if (message == GX_FDN_FILEOK) return d->items && AcceptSizes(*d) ? 0 : 1;
    // Opening: the items are the file dialog's; the resolution and the
    // sizes are shown.
    const int32_t needed = d->request->pdf ? WIN_EXPORT_ITEM_DPI : WIN_EXPORT_ITEM_HEIGHT;
    if (request->itemCount <= needed) {
      gxGenEndDialog(dialog, 0);
      return 1;
    }
    d->items = request->items;
    d->count = request->itemCount;
    ShowSizes(*d);
    return 1;
  }
  if (message != GXDLG_ITEMCHANGED) return 0;
  const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
  auto* d = n ? reinterpret_cast<ExportDialog*>(n->state) : nullptr;
  if (!d || !d->request || !d->items) return 0;
  WINEXPORTREQSTR& r = *d->request;
  GXGENDIALOGSTR* items = d->items;
  switch (static_cast<int32_t>(wParam)) {
    case WIN_EXPORT_ITEM_DPI: {
      const int64_t v = items[WIN_EXPORT_ITEM_DPI].value;
      if (v > 0 && v <= 65535) {
        r.resolution = static_cast<int32_t>(v);
        winExportComputeSizes(&r, 0);
      }
      break;
    }
    case WIN_EXPORT_ITEM_WIDTH: {
      int32_t w = 0;
      if (r.pdf || !ReadNumber(items[WIN_EXPORT_ITEM_WIDTH], &w) || r.designWidth <= 0) return 1;
      r.width = w;
      r.height = Scale(w, r.designHeight, r.designWidth);
      r.resolution = std::max(1, Scale(w, 1200, r.designWidth));
      break;
    }
    case WIN_EXPORT_ITEM_HEIGHT: {
      int32_t h = 0;
      if (r.pdf || !ReadNumber(items[WIN_EXPORT_ITEM_HEIGHT], &h) || r.designHeight <= 0) return 1;
      r.height = h;
      r.width = Scale(h, r.designWidth, r.designHeight);
      r.resolution = std::max(1, Scale(r.width, 1200, r.designWidth));
      break;
    }
    default:
      return 0;
  }
  ShowSizes(*d);
  return 1;
}

int32_t winExportFileDialog(HWND owner, WINEXPORTREQSTR* request) {
  if (!request) return 0;
  const bool pdf = request->pdf != 0;
  const uint32_t id = pdf ? WIN_EXPORT_PDF_DIALOG : WIN_EXPORT_DIALOG;
  const uint32_t list = pdf ? 1044 : 1017;
  int32_t position = pdf ? 1 : gxGetCfgInt(kExportSection, u"Type", 1);
  if (ListEntry(list, position).empty()) position = 1;
  winApplyExportExtension(request->fileName, 261, ListEntry(list, position).c_str());
  request->resolution = gxGetCfgInt(kExportSection, pdf ? u"PDFDPI" : u"DPI", pdf ? 400 : 200);
  if (request->resolution < 1 || request->resolution > 65535) request->resolution = pdf ? 400 : 200;
  winExportComputeSizes(request, 1);
  const int32_t folder = pdf ? kExportPdfFolder : kExportFolder;
  appEnterUserFolderCallback(folder);
  // The window library's file dialog with the export's extension; a
  // refused size keeps it open.
  ExportDialog state{request, nullptr, 0, owner};
  char16_t name[261] = {};
  gxCopyString(name, request->fileName, 261);
  GXOPENFILENAME r{};
  r.owner = owner;
  r.module = gxGetAppRes();
  r.title = pdf ? WIN_EXPORT_PDF_TITLE : WIN_EXPORT_TITLE;
  r.buttonText = pdf ? kPdfButton : kExportButton;
  r.filter = list;
  r.filterIndex = position;
  r.file = name;
  r.fileSize = 261;
  r.extension = id;
  r.hook = winExportDialogHook;
  r.hookData = reinterpret_cast<intptr_t>(&state);
  const uint8_t* client = pdf ? kPdfClient : kImageClient;
  std::copy(client, client + 16, r.client);
  const int32_t ok = gxGetFileNameDialog(&r) == 1 ? 1 : 0;
  if (ok) {
    const int32_t chosen = r.filterIndex;
    gxCopyString(request->fileName, name, 261);
    if (chosen != position) winApplyExportExtension(request->fileName, 261, ListEntry(list, chosen).c_str());
    if (!pdf) {
      request->fileType = winExportFileTypeCode(chosen);
      gxWriteCfgInt(kExportSection, u"Type", chosen);
    }
    gxWriteCfgInt(kExportSection, pdf ? u"PDFDPI" : u"DPI", request->resolution);
  }
  appLeaveUserFolderCallback(folder, ok ? request->fileName : nullptr);
  return ok;
}

int32_t winExportDesign(VIEWSTR* view, LAYOUTSETSTR* set) {
  RECT r{};
  if (!view || !set || !winCellRect(view, set, -1, -1, -1, -1, &r)) return 0;
  WINEXPORTREQSTR request{};
  request.pdf = 0;
  request.designWidth = r.right - r.left;
  request.designHeight = r.bottom - r.top;
  winExportMaxSize(r, &request.maxWidth, &request.maxHeight);
  request.fileType = WIN_EXPORT_BMP;
  DOCUMENTSTR* d = view->document ? view->document : set->document;
  if (d) winGetDocName(d, request.fileName, 261, 0);
  if (!winExportFileDialog(view->window, &request)) return 0;
  int32_t error = 0;
  if (!winExportDesignImage(view, set, request.fileName, request.fileType, request.resolution, request.width,
                            request.height, 0, &error)) {
    winErrorBox(view->window, static_cast<uint32_t>(error));
    return 0;
  }
  return 1;
}

int32_t winExportDialog(HWND owner, LAYOUTSETSTR* set, PRINTSETSTR* settings) {
  WINEXPORTREQSTR request{};
  request.pdf = 1;
  if (set && set->document) winGetDocName(set->document, request.fileName, 261, 0);
  const int32_t result = winExportFileDialog(owner, &request);
  if (result && settings) {
    settings->pdfResolution = request.resolution;
    gxCopyString(settings->pdfFile, request.fileName, 261);
  }
  return result;
}

int32_t winExportCellImage(VIEWSTR* view, LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design,
                           int32_t side, const char16_t* path, int32_t type, const RECT* crop, SIZE size) {
  if (!path || !path[0] || !crop || size.cx < 1 || size.cy < 1) return 0;
  GXIMG* image = winRenderCell(view, set, layout, block, design, side, size.cx, size.cy, 0, 0, type != 15);
  if (!image) return 0;
  // The crop rectangle counts its rows from the image's bottom.
  const int32_t left = std::clamp<int32_t>(crop->left, 0, image->width);
  const int32_t right = std::clamp<int32_t>(crop->right, left, image->width);
  const int32_t top = std::clamp<int32_t>(image->height - crop->bottom, 0, image->height);
  const int32_t bottom = std::clamp<int32_t>(image->height - crop->top, top, image->height);
  if (right <= left || bottom <= top) {
    gxFreeIMG(image);
    return 0;
  }
  if (type == 15) winApplyDiscMask(image, set, set ? set->document : nullptr, view, layout, block, side, design);
  std::vector<uint32_t> pixels;
  pixels.reserve(static_cast<size_t>(right - left) * static_cast<size_t>(bottom - top));
  for (int32_t y = top; y < bottom; ++y) {
    const uint32_t* row = image->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image->width);
    pixels.insert(pixels.end(), row + left, row + right);
  }
  image->pixels.swap(pixels);
  image->width = right - left;
  image->height = bottom - top;
  const BOOL saved = gxSaveIMG(image, LibraryType(type), path, 150);
  gxFreeIMG(image);
  return saved ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The tip after printing.

namespace {
struct TipState {
  const char16_t* webAddress;
  GXPICSTR* picture;     // null when the path names no picture that loads
  const uint8_t* bytes;  // its image file's bytes, read once for the dialog
  uint32_t length;
};

// The tip's picture in control 27: on the window colour, a sunken 3-D
// border on the control's edge, the picture centred 3 pixels inside it with
// its proportions kept.
void DrawTipPicture(HDC dc, const RECT& r, const TipState* s) {
  gxFillRect(dc, &r, gxGetStockBrush(8));
  gxDraw3DBorder(dc, &r);
  const GXPICSTR* picture = s ? s->picture : nullptr;
  if (!picture || !s->bytes || picture->naturalWidth == 0 || picture->naturalHeight == 0) return;
  const int64_t roomW = int64_t{r.right} - r.left - 6, roomH = int64_t{r.bottom} - r.top - 6;
  if (roomW <= 0 || roomH <= 0) return;
  const int64_t pw = picture->naturalWidth, ph = picture->naturalHeight;
  // The larger of the two fits that keeps the proportions.
  int64_t w = roomW, h = roomW * ph / pw;
  if (h > roomH) {
    h = roomH;
    w = roomH * pw / ph;
  }
  w = std::max<int64_t>(w, 1);
  h = std::max<int64_t>(h, 1);
  const int64_t x = r.left + 3 + (roomW - w) / 2, y = r.top + 3 + (roomH - h) / 2;
  const RECT box{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + w),
                 static_cast<int32_t>(y + h)};
  gxDrawImageFile(dc, s->bytes, s->length, &box, 0);
}
}  // namespace

LRESULT winTipDialogProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM) {
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    if (!n || n->control != 27 || !n->dc) return 0;
    const auto* s = reinterpret_cast<const TipState*>(n->state);
    DrawTipPicture(n->dc, n->rect, s);
    return 1;
  }
  // Button 26 opens the web address; the box and OK need nothing here.
  if (message != WM_COMMAND || (wParam & 0xFFFF) != 26) return 0;
  const auto* s = reinterpret_cast<const TipState*>(lParam);
  if (s && s->webAddress && s->webAddress[0]) appLaunchBrowser(s->webAddress);
  return 1;
}

int32_t winPrintedTipOnce(HWND owner, const char16_t* webAddress, const char16_t* picturePath) {
  if (winWarnPrefs() & kTipBit) return (winWarnPrefAnswers() & kTipBit) ? 1 : 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), WIN_PRINTED_TIP_DIALOG, &count);
  if (!items || count < 1) {
    gxFreeDialogData(items, count);
    return 0;
  }
  // The picture is read once; one that does not load leaves its frame empty.
  GXPICSTR picture{};
  bool loaded = false;
  if (picturePath && picturePath[0]) {
    gxSetPictureName(&picture, picturePath, 0, 0, 0);
    loaded = picture.fileName[0] && gxLoadPicture(nullptr, &picture) == 0;
  }
  uint32_t length = 0;
  uint8_t* bytes = loaded ? gxReadPictureBytes(nullptr, &picture, &length) : nullptr;
  TipState state{webAddress, bytes ? &picture : nullptr, bytes, length};
  const int32_t result = gxGenDialogBox(gxGetAppRes(), WIN_PRINTED_TIP_DIALOG, owner, winTipDialogProc, items, count,
                                        reinterpret_cast<intptr_t>(&state));
  if (items[0].value) {
    const uint16_t prefs = static_cast<uint16_t>(winWarnPrefs() | kTipBit);
    uint16_t answers = winWarnPrefAnswers();
    answers = static_cast<uint16_t>(result ? (answers | kTipBit) : (answers & ~kTipBit));
    winSaveWarnPrefs(prefs, answers);
  }
  std::free(bytes);
  if (loaded) gxFreePicture(&picture);
  gxFreeDialogData(items, count);
  return result;
}
