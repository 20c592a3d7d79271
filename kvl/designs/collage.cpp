// The album-art collage: a grid of the pictures the user picks (and the
// album covers of the design's playlist, when the media manager gives
// them), composed into one picture and set as the background of the
// current design side; the grid, order and repeat pattern are kept with
// the side, so the command opened again gives the same arrangement.
#include "designs/collage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "canvas/picturecreate.h"
#include "canvas/piccache.h"
#include "designs/bgchoice.h"
#include "designs/bgcommands.h"
#include "designs/designcmds.h"
#include "designs/designs.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/colortab.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"
#include "stocks/layoutgeom.h"

namespace {

constexpr uint32_t kCollageDialog = 1185;
constexpr uint16_t kOptShuffle = 0x01, kOptSkipRepeats = 0x02, kOptFit = 0x04, kOptRepeat = 0x08,
                   kOptPlaylist = 0x10, kOptPicture = 0x20;
constexpr int32_t kMostFiles = 1000;

}  // namespace

void artCollageGridSizes(int32_t w, int32_t h, int32_t columns[20], int32_t rows[20]) {
  for (int32_t i = 1; i <= 20; ++i) {
    if (h < w) {
      columns[i - 1] = i;
      rows[i - 1] = std::max(1, w > 0 ? gxSMulDiv(i, h, w) : 1);
    } else {
      rows[i - 1] = i;
      columns[i - 1] = std::max(1, h > 0 ? gxSMulDiv(i, w, h) : 1);
    }
  }
}

int32_t artCollageRandom(int32_t n) {
  if (n <= 1) return 0;
  for (;;) {
    const int32_t r = gxSMulDiv(std::rand() & 0x7FFF, n, 32767);
    if (r >= 0 && r < n) return r;
  }
}

void artCollageShuffle(std::vector<int32_t>* order, int32_t n) {
  if (!order || n < 0 || static_cast<int32_t>(order->size()) == n) return;
  order->resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) (*order)[static_cast<size_t>(i)] = i;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t r = artCollageRandom(n);
    if (r != i) std::swap((*order)[static_cast<size_t>(i)], (*order)[static_cast<size_t>(r)]);
  }
}

void artCollagePattern(std::vector<int32_t>* pattern, int32_t* period, int32_t tiles, int32_t found) {
  if (!pattern || !period || found <= 0 || found >= tiles) return;
  const int32_t length = found * ((tiles - 1) / found);
  if (*period == found && static_cast<int32_t>(pattern->size()) == length) return;
  pattern->resize(static_cast<size_t>(length));
  for (int32_t i = 0; i < length; ++i) (*pattern)[static_cast<size_t>(i)] = i % found;
  *period = found;
  for (int32_t i = 0; i < length; ++i) {
    const int32_t j = found * (i / found) + artCollageRandom(found);
    std::swap((*pattern)[static_cast<size_t>(i)], (*pattern)[static_cast<size_t>(j)]);
  }
}

std::vector<int32_t> artCollageTiles(int32_t arrangement, int32_t shuffle, int32_t found, int32_t tiles,
                                     const std::vector<int32_t>& pattern) {
  std::vector<int32_t> out(static_cast<size_t>(std::max(tiles, 0)), -1);
  for (int32_t t = 0; t < tiles; ++t) {
    if (t < found) out[static_cast<size_t>(t)] = t;
    else if (arrangement == 1 && found > 0) {
      const size_t k = static_cast<size_t>(t - found);
      out[static_cast<size_t>(t)] = shuffle && k < pattern.size() ? pattern[k] : t % found;
    }
  }
  return out;
}

int32_t artCollageFitGrid(const int32_t columns[20], const int32_t rows[20], int32_t found) {
  for (int32_t i = 0; i < 20; ++i) {
    const int32_t tiles = columns[i] * rows[i];
    if (tiles >= found) return tiles > found && i > 0 ? i - 1 : i;
  }
  return 18;  // none large enough: the size before the last
}

int32_t artComposeCollage(const char16_t* path, int32_t columns, int32_t rows, uint32_t colour, int32_t tile,
                          const std::vector<int32_t>& tiles, const std::vector<std::u16string>& files) {
  if (!path || columns <= 0 || rows <= 0 || tile <= 0 || columns > 20 || rows > 20 || tile > 4096) return 0;
  HDC dc = gxGetDIBDC(columns * tile, rows * tile);
  if (!dc) return 0;
  gxSetMapMode(dc, GX_MM_TEXT);  // pixels
  const RECT all{0, 0, columns * tile, rows * tile};
  HBRUSH brush = gxCreateSolidBrush(colour);
  gxFillRect(dc, &all, brush);
  gxDeleteBrush(brush);
  std::vector<GXPICSTR> loaded(files.size());
  std::vector<int8_t> ok(files.size(), -1);
  for (size_t t = 0; t < tiles.size() && t < static_cast<size_t>(columns * rows); ++t) {
    const int32_t k = tiles[t];
    if (k < 0 || k >= static_cast<int32_t>(files.size())) continue;
    GXPICSTR& p = loaded[static_cast<size_t>(k)];
    if (ok[static_cast<size_t>(k)] < 0) {
      gxSetPictureName(&p, files[static_cast<size_t>(k)].c_str(), 0, 0, 0);
      ok[static_cast<size_t>(k)] = gxLoadPicture(nullptr, &p) == 0 ? 1 : 0;
    }
    if (!ok[static_cast<size_t>(k)]) continue;
    const int32_t x = static_cast<int32_t>(t) % columns * tile, y = static_cast<int32_t>(t) / columns * tile;
    // The picture covers its tile, cut to it.
    const int32_t pw = std::max<int32_t>(p.naturalWidth, 1), ph = std::max<int32_t>(p.naturalHeight, 1);
    int32_t w = tile, h = tile;
    if (pw * tile > ph * tile && pw > ph) w = static_cast<int32_t>(int64_t{tile} * pw / ph);
    else if (ph > pw) h = static_cast<int32_t>(int64_t{tile} * ph / pw);
    const RECT r{x - (w - tile) / 2, y - (h - tile) / 2, x - (w - tile) / 2 + w, y - (h - tile) / 2 + h};
    gxSaveDC(dc);
    gxIntersectClipRect(dc, x, y, x + tile, y + tile);
    objDrawCachedPicture(nullptr, &p, dc, &r, 0);
    gxRestoreDC(dc, -1);
  }
  const BOOL written = gxSaveDCToPng(dc, kvos::NativePath(path).c_str());
  gxDeleteDC(dc);
  objForgetAllPictures();  // a collage made again is read again
  return written ? 1 : 0;
}

namespace {

struct Builder {
  VIEWSTR* view = nullptr;
  DOCUMENTSTR* document = nullptr;
  LAYOUTSETSTR* set = nullptr;
  BLOCKSTR* block = nullptr;
  LABELDESIGNSTR* row = nullptr;
  MFDESIGNSTR* adaptive = nullptr;
  int32_t blockIndex = 0, layout = 0, side = 0;
  HWND owner = nullptr;
  int32_t usePlaylist = 0, shuffle = 0, allowRepeats = 1, arrangement = 1, pictureOption = 0;
  int32_t columns = 3, rows = 3, brightness = 0;
  uint32_t colour = 0xFFFFFF;
  std::vector<std::u16string> files, chosen;
  std::vector<int32_t> order, pattern;
  int32_t period = 0;
  int32_t gridColumns[20] = {}, gridRows[20] = {};
  std::vector<std::u16string> gridTexts;
  std::vector<const char16_t*> gridPtrs;
  char16_t path[261] = {};
  bool browsed = false;
  // The live preview: the collage at 200 pixels, shown in the dialog.
  int32_t autoPreview = 1;
  bool busy = false, again = false;
  GXPICSTR preview{};
  bool previewValid = false;
};

int32_t Gather(Builder& b, int32_t tiles) {
  const int32_t available = static_cast<int32_t>(b.files.size());
  const int32_t wanted = std::min(tiles, available);
  b.chosen.clear();
  if (b.shuffle) artCollageShuffle(&b.order, available);
  std::vector<std::u16string> keys;
  for (int32_t j = 0; j < available && static_cast<int32_t>(b.chosen.size()) < wanted; ++j) {
    const int32_t entry = b.shuffle && j < static_cast<int32_t>(b.order.size()) ? b.order[static_cast<size_t>(j)] : j;
    if (entry < 0 || entry >= available) continue;
    const std::u16string& file = b.files[static_cast<size_t>(entry)];
    const bool repeated = std::find(keys.begin(), keys.end(), file) != keys.end();
    if (!b.allowRepeats && !file.empty() && repeated) continue;
    GXPICSTR probe{};
    gxSetPictureName(&probe, file.c_str(), 0, 0, 0);
    if (!probe.fileName[0] || gxLoadPicture(nullptr, &probe) != 0) continue;  // a damaged picture is left out
    b.chosen.push_back(file);
    keys.push_back(file);
  }
  return b.chosen.empty() ? 0 : 1;
}

int32_t Build(Builder& b, int32_t size) {
  if (b.files.empty()) return 0;
  if (!Gather(b, b.columns * b.rows)) return 0;
  const int32_t found = static_cast<int32_t>(b.chosen.size());
  int32_t columns = b.columns, rows = b.rows;
  if (b.arrangement == 2) {
    const int32_t i = artCollageFitGrid(b.gridColumns, b.gridRows, found);
    columns = b.gridColumns[i];
    rows = b.gridRows[i];
  }
  const int32_t tiles = columns * rows;
  const int32_t tile = std::max(size / columns, size / rows);
  if (found < tiles && b.shuffle) artCollagePattern(&b.pattern, &b.period, tiles, found);
  const std::vector<int32_t> map = artCollageTiles(b.arrangement, b.shuffle, found, tiles, b.pattern);
  // The colour is a value of the document's colour table, as the drawing
  // layer takes it.
  return artComposeCollage(b.path, columns, rows, b.colour, tile, map, b.chosen);
}

void Setup(Builder& b, VIEWSTR* view, HWND owner) {
  b.view = view;
  b.owner = owner;
  b.document = view->document;
  b.set = b.document->layoutSet;
  b.layout = view->layout;
  b.blockIndex = view->block;
  b.side = view->side == 1 ? 1 : 0;
  b.block = mfBlock(b.set, b.layout, b.blockIndex);
  b.adaptive = mfBlockDesign(b.set, b.layout, b.blockIndex);
  if (b.block && view->design >= 0 && view->design < b.block->designCount && b.block->rows)
    b.row = &b.block->rows[view->design];
  // The playlist's album covers come from the media manager, which gives
  // none here: the playlist is not offered.
  b.usePlaylist = 0;
  if (b.row && b.row->sides[b.side].collagePresent) {
    const LABELSIDESTR& s = b.row->sides[b.side];
    b.arrangement = (s.collageOptions & kOptFit) ? 2 : (s.collageOptions & kOptRepeat) ? 1 : 0;
    b.shuffle = (s.collageOptions & kOptShuffle) ? 1 : 0;
    b.allowRepeats = (s.collageOptions & kOptSkipRepeats) ? 0 : 1;
    b.pictureOption = (s.collageOptions & kOptPicture) ? 1 : 0;
    b.columns = std::clamp(s.collageColumns, 1, 20);
    b.rows = std::clamp(s.collageRows, 1, 20);
    b.brightness = static_cast<int16_t>(s.collageSpacing);
    b.colour = static_cast<uint32_t>(s.collageColour) & 0xFFFFFF;
    for (int32_t i = 0; s.collageFiles && i < s.collageFileCount && i < kMostFiles; ++i)
      if (s.collageFiles[i]) b.files.emplace_back(s.collageFiles[i]);
    if (s.collageOrder) b.order.assign(s.collageOrder, s.collageOrder + std::clamp(s.collageOrderCount, 0, kMostFiles));
    if (s.collagePattern)
      b.pattern.assign(s.collagePattern, s.collagePattern + std::clamp(s.collagePatternLength, 0, 400));
    b.period = s.collagePeriod;
  }
  SIZE extent{0, 0};
  stkBlockExtent(b.set, b.blockIndex, &extent, 0x4 | 0x8, b.layout);
  artCollageGridSizes(extent.cx, extent.cy, b.gridColumns, b.gridRows);
  for (int32_t i = 0; i < 20; ++i)
    b.gridTexts.push_back(kvos::ToUtf16(std::to_string(b.gridColumns[i]) + " x " + std::to_string(b.gridRows[i])));
  for (const auto& t : b.gridTexts) b.gridPtrs.push_back(t.c_str());
  // The collage picture is a file of its own beside the user's temporary
  // files; the design refers to it after the program ends.
  gxGetTempFileNameEx(nullptr, 261, b.path, 0);
}

// The file picker: pictures chosen one after the other until the dialog
// is cancelled; they replace the builder's list.
void BrowseFiles(Builder& b) {
  std::vector<std::u16string> picked;
  for (int32_t guard = 0; guard < kMostFiles; ++guard) {
    char16_t file[261] = {};
    int32_t embed = 0, format = -1;
    if (!dlgOpenPicture(b.owner, b.document, b.view, file, &embed, &format, 1, -1, 0, nullptr) || !file[0]) break;
    picked.emplace_back(file);
  }
  if (picked.empty()) return;
  b.files = picked;
  b.order.clear();
  b.browsed = true;
}

// The preview: the collage built at 200 pixels and loaded for the
// dialog's preview control. A preview asked for while one is being built
// is made once more when that one ends.
void Preview(Builder& b) {
  if (b.busy) {
    b.again = true;
    return;
  }
  b.busy = true;
  for (int32_t guard = 0; guard < 8; ++guard) {
    b.again = false;
    b.preview = GXPICSTR{};
    b.previewValid = false;
    if (Build(b, 200)) {
      gxSetPictureName(&b.preview, b.path, 0, 0, 0);
      b.previewValid = gxLoadPicture(nullptr, &b.preview) == 0 && b.preview.naturalWidth > 0 &&
                       b.preview.naturalHeight > 0;
    }
    if (!b.again) break;
  }
  b.busy = false;
}

// The preview control: a grey ground with the preview as large as fits,
// its proportions kept, centred where there is room to spare.
void PaintPreview(const Builder& b, GXDLGNOTIFYSTR* n) {
  if (!n || !n->dc) return;
  HBRUSH ground = gxCreateSolidBrush(0xC0C0C0);
  gxFillRect(n->dc, &n->rect, ground);
  gxDeleteBrush(ground);
  if (!b.previewValid) return;
  const int64_t rw = n->rect.right - n->rect.left, rh = n->rect.bottom - n->rect.top;
  const int64_t pw = b.preview.naturalWidth, ph = b.preview.naturalHeight;
  if (rw <= 0 || rh <= 0 || pw <= 0 || ph <= 0) return;
  int64_t w = rw, h = rw * ph / pw;
  if (h > rh) {
    h = rh;
    w = rh * pw / ph;
  }
  const int32_t x = n->rect.left + static_cast<int32_t>((rw - w) / 2), y = n->rect.top + static_cast<int32_t>((rh - h) / 2);
  gxPaintPicture(n->dc, &b.preview, x, y, static_cast<int32_t>(w), static_cast<int32_t>(h));
}

// The dialog's items (designs.gxr, dialog 1185).
enum : int32_t {
  kItemGrid = 0, kItemSkipRepeats = 1, kItemShuffle = 2, kItemArrangement = 3, kItemAutoPreview = 4,
  kItemColour = 5, kItemBrightness = 6, kItemPlaylist = 7, kItemPictureOption = 8, kItemPreview = 9
};

// A changed item read into the builder; a preview follows while auto
// preview is on.
void ItemChanged(Builder& b, GXDLGNOTIFYSTR* n) {
  const GXGENDIALOGSTR& it = n->items[n->item];
  const int32_t value = static_cast<int32_t>(it.value);
  switch (n->item) {
    case kItemGrid: {
      const int32_t g = std::clamp(value, 0, 19);
      b.columns = b.gridColumns[g];
      b.rows = b.gridRows[g];
      break;
    }
    case kItemSkipRepeats:
      b.allowRepeats = value ? 0 : 1;
      break;
    case kItemShuffle:
      b.shuffle = value ? 1 : 0;
      break;
    case kItemArrangement:
      b.arrangement = value == 1 || value == 2 ? value : 0;
      break;
    case kItemAutoPreview:
      b.autoPreview = value ? 1 : 0;
      break;
    case kItemColour: {
      const DOCTABLE<GXCOLORTAB>& colours = b.document->colours;
      if (colours.entries && value >= 0 && value < colours.count) b.colour = colours.entries[value].rgb & 0xFFFFFF;
      break;
    }
    case kItemBrightness:
      b.brightness = std::clamp(value, -10, 10);
      break;
    case kItemPictureOption:
      b.pictureOption = value ? 1 : 0;
      break;
    default:
      return;
  }
  if (b.autoPreview) Preview(b);
}

LRESULT CollageProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM || message == GXDLG_ITEMCHANGED) {
    auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
    auto* b = n ? reinterpret_cast<Builder*>(n->state) : nullptr;
    if (!b || !n->items || n->item < 0 || n->item >= n->count) return 0;
    if (message == WM_DRAWITEM && n->item == kItemPreview) PaintPreview(*b, n);
    if (message == GXDLG_ITEMCHANGED) ItemChanged(*b, n);
    return 0;
  }
  if (message != WM_COMMAND) return 0;
  auto* b = reinterpret_cast<Builder*>(lParam);
  const int32_t control = static_cast<int32_t>(wParam & 0xFFFF);
  if (control == 41) BrowseFiles(*b);
  if (control == 43) {
    // Reshuffle: both orders are made anew.
    b->period = 0;
    b->pattern.clear();
    b->order.clear();
  }
  if (control == 27 || ((control == 41 || control == 43) && b->autoPreview)) Preview(*b);
  return 0;
}

void Apply(Builder& b) {
  if (!b.row) return;
  if (!Build(b, 800)) {
    artRemoveBackground(b.view);
    return;
  }
  mfSetBackground(b.set, b.adaptive, b.block, b.blockIndex, b.row, b.side, b.path, 4, 100, 100, 0, b.brightness * 10,
                  1, nullptr, b.layout);
  LABELSIDESTR& s = b.row->sides[b.side];
  s.collagePresent = 1;
  s.collageOptions = static_cast<uint16_t>((b.shuffle ? kOptShuffle : 0) | (b.allowRepeats ? 0 : kOptSkipRepeats) |
                                           (b.arrangement == 2 ? kOptFit : 0) | (b.arrangement == 1 ? kOptRepeat : 0) |
                                           (b.usePlaylist ? kOptPlaylist : 0) | (b.pictureOption ? kOptPicture : 0));
  s.collageColumns = b.columns;
  s.collageRows = b.rows;
  s.collageSpacing = static_cast<uint16_t>(b.brightness);
  s.collageColour = static_cast<int32_t>(b.colour);
  // Copies in the document's pool replace the side's lists.
  LABELSIDESTR lists{};
  std::vector<char16_t*> names;
  for (const auto& f : b.files) names.push_back(const_cast<char16_t*>(f.c_str()));
  lists.collageFileCount = static_cast<int32_t>(names.size());
  lists.collageFiles = names.data();
  lists.collageOrder = b.order.data();
  lists.collageOrderCount = static_cast<int32_t>(b.order.size());
  lists.collagePattern = b.pattern.data();
  lists.collagePatternLength = static_cast<int32_t>(b.pattern.size());
  mfCopySideLists(b.document, &s, &lists);
  s.collageFileCount = lists.collageFileCount;
  s.collageOrderCount = lists.collageOrderCount;
  s.collagePatternLength = lists.collagePatternLength;
  s.collagePeriod = b.period;
  if (b.view->window) {
    InvalidateRect(b.view->window, nullptr, 0);
    UpdateWindow(b.view->window);
  }
}

}  // namespace

int32_t artColourIndex(DOCUMENTSTR* document, uint32_t colour) {
  if (!document || !document->colours.entries) return 0;
  const DOCTABLE<GXCOLORTAB>& colours = document->colours;
  int32_t white = -1;
  for (int32_t i = 0; i < colours.count; ++i) {
    const uint32_t value = colours.entries[i].rgb & 0xFFFFFF;
    if (value == (colour & 0xFFFFFF)) return i;
    if (value == 0xFFFFFF && white < 0) white = i;
  }
  return white >= 0 ? white : 0;
}

int32_t artCollageAvailable(VIEWSTR*) { return 1; }

int32_t artCollageCommand(HWND owner, VIEWSTR* view) {
  if (!view || !view->document || !view->document->layoutSet) return 0;
  Builder b;
  Setup(b, view, owner);
  if (!b.row) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(nullptr, kCollageDialog, &count);
  if (!items || count < 10) {
    if (items) gxFreeDialogData(items, count);
    return 0;
  }
  int32_t grid = -1;
  for (int32_t i = 0; i < 20 && grid < 0; ++i)
    if (b.gridColumns[i] == b.columns && b.gridRows[i] == b.rows) grid = i;
  if (grid < 0) {
    grid = 2;
    b.columns = b.gridColumns[2];
    b.rows = b.gridRows[2];
  }
  items[0].entries = b.gridPtrs.data();
  items[0].entryCount = 20;
  items[0].value = grid;
  items[1].value = b.allowRepeats ? 0 : 1;
  items[2].value = b.shuffle;
  items[3].value = b.arrangement;
  b.autoPreview = gxGetCfgInt(u"Collage", u"AutoPreview", 1) ? 1 : 0;
  items[4].value = b.autoPreview;
  const DOCTABLE<GXCOLORTAB>& colours = b.document->colours;
  items[5].value = artColourIndex(b.document, b.colour);
  items[5].upper = std::max(0, colours.count - 1);
  items[6].value = b.brightness;
  // No playlist covers: the playlist and skip-repeats boxes are off.
  items[7].value = 0;
  items[7].flags |= 0x100000;
  items[8].value = b.pictureOption;
  // A first preview for the dialog to show.
  Preview(b);
  const int32_t ok = gxGenDialogBox(nullptr, kCollageDialog, owner, CollageProc, items, count,
                                    reinterpret_cast<intptr_t>(&b));
  int32_t result = 0;
  if (ok) {
    const int32_t g = std::clamp<int32_t>(static_cast<int32_t>(items[0].value), 0, 19);
    b.columns = b.gridColumns[g];
    b.rows = b.gridRows[g];
    b.allowRepeats = items[1].value ? 0 : 1;
    b.shuffle = items[2].value ? 1 : 0;
    b.arrangement = items[3].value == 1 || items[3].value == 2 ? static_cast<int32_t>(items[3].value) : 0;
    b.brightness = std::clamp<int32_t>(static_cast<int32_t>(items[6].value), -10, 10);
    b.pictureOption = items[8].value ? 1 : 0;
    const int32_t c = static_cast<int32_t>(items[5].value);
    if (colours.entries && c >= 0 && c < colours.count) b.colour = colours.entries[c].rgb & 0xFFFFFF;
    HCURSOR was = gxSetCursor(gxLoadCursor(nullptr, GX_IDC_WAIT));
    Apply(b);
    gxSetCursor(was);
    gxWriteCfgInt(u"Collage", u"AutoPreview", items[4].value ? 1 : 0);
    result = 1;
  }
  items[0].entries = nullptr;
  gxFreeDialogData(items, count);
  return result;
}
