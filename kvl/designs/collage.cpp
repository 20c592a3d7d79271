// The album-art collage: a grid of the pictures the user picks (and the
// album covers of the design's playlist, when the media manager gives
// them), composed into one picture and set as the background of the
// current design side; the grid, order and repeat pattern are kept with
// the side, so the command opened again gives the same arrangement.
#include "designs/collage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bcdmm/bcdmm.h"
#include "canvas/picturecreate.h"
#include "canvas/piccache.h"
#include "designs/bgchoice.h"
#include "designs/bgcommands.h"
#include "designs/designcmds.h"
#include "data/playlist.h"
#include "designs/designs.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxmemman/findfile.h"
#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/colortab.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "gxwin/picture.h"
#include "gxwin/progressdlg.h"
#include "kvos/utf.h"
#include "stocks/layoutgeom.h"

namespace {

constexpr uint32_t kCollageDialog = 1185;
constexpr uint16_t kOptShuffle = 0x01, kOptSkipRepeats = 0x02, kOptFit = 0x04, kOptRepeat = 0x08,
                   kOptPlaylist = 0x10, kOptPicture = 0x20;
constexpr int32_t kMostFiles = 1000;
// Playlist fields of the table's columns: the media file and the album.
constexpr int32_t kFieldMediaFile = 14, kFieldAlbum = 13;
constexpr uint32_t kStrGathering = 1754, kStrCreating = 1755, kStrCombining = 1756;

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
                          const std::vector<int32_t>& tiles, const std::vector<std::u16string>& files,
                          ARTCOLLAGEPROGRESS progress, void* user) {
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
  int32_t done = 0;
  bool stopped = false;
  for (size_t t = 0; t < tiles.size() && t < static_cast<size_t>(columns * rows) && !stopped; ++t) {
    const int32_t k = tiles[t];
    if (k < 0 || k >= static_cast<int32_t>(files.size())) continue;
    GXPICSTR& p = loaded[static_cast<size_t>(k)];
    if (ok[static_cast<size_t>(k)] < 0) {
      gxSetPictureName(&p, files[static_cast<size_t>(k)].c_str(), 0, 0, 0);
      ok[static_cast<size_t>(k)] = gxLoadPicture(nullptr, &p) == 0 ? 1 : 0;
      if (progress && !progress(++done, user)) stopped = true;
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
  const BOOL written = !stopped && gxSaveDCToPng(dc, kvos::NativePath(path).c_str());
  gxDeleteDC(dc);
  objForgetAllPictures();  // a collage made again is read again
  return written ? 1 : 0;
}

namespace {

// The songs of the design's playlist as a source of album covers: the
// table's media-file and album columns, and each row's picture from the
// media manager, asked for once and kept until the command ends.
struct PlaylistSource {
  PLSECTIONSTR* table = nullptr;
  int32_t fileColumn = -1, albumColumn = -1;
  int32_t rows = 0;
  std::vector<char> fetched;
  std::vector<MMIMAGESTR*> images;
  PlaylistSource() = default;
  PlaylistSource(const PlaylistSource&) = delete;
  PlaylistSource& operator=(const PlaylistSource&) = delete;
  ~PlaylistSource() {
    for (MMIMAGESTR* image : images)
      if (image) bcdmmFreeMediaItemImage(image);
  }
};

// One candidate picture: its file (empty: none) and its grouping key (a
// file's own path, a song's album; empty: none).
struct Candidate {
  std::u16string file, key;
};

const char16_t* RowValue(const PLSECTIONSTR* table, int32_t row, int32_t column) {
  const PLROWSTR& r = table->rows[row];
  if (!r.values || column < 0 || column >= r.count) return nullptr;
  return r.values[column];
}

// Row `row` of the playlist: the album is its key; the song's file (when
// the row reaches the file column) is asked once for its cover, which
// counts only when its file exists.
Candidate PlaylistCandidate(PlaylistSource& source, int32_t row) {
  Candidate c;
  if (!source.table || row < 0 || row >= source.rows) return c;
  const PLROWSTR& r = source.table->rows[row];
  if (!r.values || r.count <= source.albumColumn) return c;
  const char16_t* album = RowValue(source.table, row, source.albumColumn);
  if (album) c.key = album;
  const char16_t* media = RowValue(source.table, row, source.fileColumn);
  if (!source.fetched[static_cast<size_t>(row)]) {
    source.fetched[static_cast<size_t>(row)] = 1;
    source.images[static_cast<size_t>(row)] = media && media[0] ? bcdmmGetMediaItemImage(media) : nullptr;
  }
  const MMIMAGESTR* image = source.images[static_cast<size_t>(row)];
  if (image && image->path && image->path[0] && gxFileExists(image->path)) c.file = image->path;
  return c;
}

struct CCollageBuilder {
  GXGENDIALOGSTR* items = nullptr;  // the dialog's, while it runs
  int32_t itemCount = 0;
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
  // The progress dialog of the work under way, and whether its user
  // cancelled the build.
  HWND progress = nullptr;
  bool cancelled = false;
  // The design's playlist, when its songs can give covers.
  int32_t playlistUsable = 0;
  PlaylistSource source;

  // The steps of the command.
  int32_t Setup(VIEWSTR* v, HWND ownerWindow);
  int32_t Preview();
  int32_t Build(int32_t size);
  int32_t Gather();
  int32_t Apply();
  int32_t BrowseFiles(HWND dialog);
  void PaintPreview(GXDLGNOTIFYSTR* n) const;
  void ItemChanged(GXDLGNOTIFYSTR* n);
  void EnableReshuffle(GXGENDIALOGSTR* dialogItems, int32_t count) const;
  void FindFirstCover();
  // Their parts.
  int32_t Available() const;
  Candidate EntryCandidate(int32_t entry);
  bool Progress(int32_t pos);
  void ProgressText(uint32_t id);
  HWND OpenProgress(const char16_t* text) const;
  int32_t Compose(int32_t size);
};

// The entries a build may take pictures from: the playlist's songs when
// it is used, and the chosen files.
int32_t CCollageBuilder::Available() const {
  return (usePlaylist ? source.rows : 0) + static_cast<int32_t>(files.size());
}

// Entry `entry`: a chosen file below their count, else a song.
Candidate CCollageBuilder::EntryCandidate(int32_t entry) {
  const int32_t count = static_cast<int32_t>(files.size());
  if (entry < count) return Candidate{files[static_cast<size_t>(entry)], files[static_cast<size_t>(entry)]};
  return PlaylistCandidate(source, entry - count);
}

std::u16string Text(uint32_t id) {
  char16_t text[128] = {};
  gxLoadString(nullptr, id, text, 128);
  return text;
}

// The progress dialog moved to a position: false once its user cancelled.
bool CCollageBuilder::Progress(int32_t pos) {
  if (progress && !gxProgressDlgSetPos(progress, pos)) cancelled = true;
  return !cancelled;
}

void CCollageBuilder::ProgressText(uint32_t id) {
  if (!progress) return;
  gxProgressDlgSetText(progress, Text(id).c_str());
  Progress(0);
}

HWND CCollageBuilder::OpenProgress(const char16_t* text) const {
  HWND over = owner ? owner : mnhWndFrame;
  return gxProgressDlgOpen(over, Text(kStrCreating).c_str(), text);
}

struct Composing {
  CCollageBuilder* builder;
  int32_t found;
};

}  // namespace

int32_t artCollageProgress(int32_t done, void* user) {
  auto* c = static_cast<Composing*>(user);
  if (!c || !c->builder || c->found <= 0) return 1;
  return c->builder->Progress(static_cast<int32_t>(int64_t{done} * 100 / c->found)) ? 1 : 0;
}

namespace {

int32_t CCollageBuilder::Gather() {
  const int32_t tiles = columns * rows;
  const int32_t available = Available();
  const int32_t wanted = std::min(tiles, available);
  chosen.clear();
  ProgressText(kStrGathering);
  if (shuffle) artCollageShuffle(&order, available);
  std::vector<std::u16string> keys;
  for (int32_t j = 0; j < available && static_cast<int32_t>(chosen.size()) < wanted; ++j) {
    // Entries looked at and pictures found, the larger weighing three times.
    const int32_t a = j * 100 / available, c = static_cast<int32_t>(chosen.size()) * 100 / std::max(wanted, 1);
    if (!Progress((3 * std::max(a, c) + std::min(a, c)) / 4)) return 0;
    const int32_t entry = shuffle && j < static_cast<int32_t>(order.size()) ? order[static_cast<size_t>(j)] : j;
    if (entry < 0 || entry >= available) continue;
    const Candidate candidate = EntryCandidate(entry);
    const bool repeated = std::find(keys.begin(), keys.end(), candidate.key) != keys.end();
    if (!allowRepeats && !candidate.key.empty() && repeated) continue;
    if (candidate.file.empty()) continue;
    GXPICSTR probe{};
    gxSetPictureName(&probe, candidate.file.c_str(), 0, 0, 0);
    if (!probe.fileName[0] || gxLoadPicture(nullptr, &probe) != 0) continue;  // a damaged picture is left out
    chosen.push_back(candidate.file);
    keys.push_back(candidate.key);
  }
  if (!Progress(100)) return 0;
  return chosen.empty() ? 0 : 1;
}

// The collage at `size` pixels into the builder's file, under a progress
// dialog (one of its own unless one is open). A build its user cancelled
// fails with the cancelled mark set and leaves the file as it was.
int32_t CCollageBuilder::Build(int32_t size) {
  cancelled = false;
  if (Available() <= 0) return 0;
  const bool own = !progress;
  if (own) progress = OpenProgress(u"");
  const int32_t built = Compose(size);
  if (progress && !cancelled) gxProgressDlgSetPos(progress, 100);
  if (own) {
    gxProgressDlgClose(progress);
    progress = nullptr;
  }
  return built;
}

int32_t CCollageBuilder::Compose(int32_t size) {
  if (!Gather()) return 0;
  const int32_t found = static_cast<int32_t>(chosen.size());
  int32_t across = columns, down = rows;
  if (arrangement == 2) {
    const int32_t i = artCollageFitGrid(gridColumns, gridRows, found);
    across = gridColumns[i];
    down = gridRows[i];
  }
  ProgressText(kStrCombining);
  if (cancelled) return 0;
  const int32_t tiles = across * down;
  const int32_t tile = std::max(size / across, size / down);
  if (found < tiles && shuffle) artCollagePattern(&pattern, &period, tiles, found);
  const std::vector<int32_t> map = artCollageTiles(arrangement, shuffle, found, tiles, pattern);
  // The colour is a value of the document's colour table, as the drawing
  // layer takes it.
  Composing composing{this, found};
  return artComposeCollage(path, across, down, colour, tile, map, chosen, artCollageProgress, &composing);
}

int32_t CCollageBuilder::Setup(VIEWSTR* v, HWND ownerWindow) {
  view = v;
  owner = ownerWindow;
  document = view->document;
  set = document->layoutSet;
  layout = view->layout;
  blockIndex = view->block;
  side = view->side == 1 ? 1 : 0;
  block = mfBlock(set, layout, blockIndex);
  adaptive = mfBlockDesign(set, layout, blockIndex);
  if (block && view->design >= 0 && view->design < block->designCount && block->rows)
    row = &block->rows[view->design];
  // The playlist: the row's own, its table holding the media-file and
  // album columns and at least one song.
  const int32_t index = row ? row->playlist : -1;
  if (index >= 0 && index < document->playlistCount && document->playlists) {
    const PLAYLISTSTR& list = document->playlists[index];
    PLSECTIONSTR* table = plFirstNonEmptySection(list.sections, list.sectionCount);
    const int32_t file = table ? plFindColumn(table, kFieldMediaFile) : -1;
    const int32_t album = table ? plFindColumn(table, kFieldAlbum) : -1;
    if (table && file >= 0 && album >= 0 && table->rowCount > 0 && table->rows) {
      source.table = table;
      source.fileColumn = file;
      source.albumColumn = album;
      source.rows = std::min(table->rowCount, kMostFiles);
      source.fetched.assign(static_cast<size_t>(source.rows), 0);
      source.images.assign(static_cast<size_t>(source.rows), nullptr);
      playlistUsable = 1;
    }
  }
  usePlaylist = playlistUsable;
  if (row && row->sides[side].collagePresent) {
    const LABELSIDESTR& s = row->sides[side];
    arrangement = (s.collageOptions & kOptFit) ? 2 : (s.collageOptions & kOptRepeat) ? 1 : 0;
    shuffle = (s.collageOptions & kOptShuffle) ? 1 : 0;
    allowRepeats = (s.collageOptions & kOptSkipRepeats) ? 0 : 1;
    usePlaylist = playlistUsable && (s.collageOptions & kOptPlaylist) ? 1 : 0;
    pictureOption = (s.collageOptions & kOptPicture) ? 1 : 0;
    columns = std::clamp(s.collageColumns, 1, 20);
    rows = std::clamp(s.collageRows, 1, 20);
    brightness = static_cast<int16_t>(s.collageSpacing);
    colour = static_cast<uint32_t>(s.collageColour) & 0xFFFFFF;
    for (int32_t i = 0; s.collageFiles && i < s.collageFileCount && i < kMostFiles; ++i)
      if (s.collageFiles[i]) files.emplace_back(s.collageFiles[i]);
    if (s.collageOrder) order.assign(s.collageOrder, s.collageOrder + std::clamp(s.collageOrderCount, 0, kMostFiles));
    if (s.collagePattern)
      pattern.assign(s.collagePattern, s.collagePattern + std::clamp(s.collagePatternLength, 0, 400));
    period = s.collagePeriod;
  }
  SIZE extent{0, 0};
  stkBlockExtent(set, blockIndex, &extent, 0x4 | 0x8, layout);
  artCollageGridSizes(extent.cx, extent.cy, gridColumns, gridRows);
  for (int32_t i = 0; i < 20; ++i)
    gridTexts.push_back(kvos::ToUtf16(std::to_string(gridColumns[i]) + " x " + std::to_string(gridRows[i])));
  for (const auto& t : gridTexts) gridPtrs.push_back(t.c_str());
  // The collage picture is a file of its own beside the user's temporary
  // files; the design refers to it after the program ends.
  gxGetTempFileNameEx(nullptr, 261, path, 0);
  return 1;
}

// The file picker: pictures chosen one after the other until the dialog
// is cancelled; they replace the builder's list.
int32_t CCollageBuilder::BrowseFiles(HWND dialog) {
  // The picker opens in the folder remembered under "CollagePath" and
  // remembers the folder of the pictures chosen.
  char16_t folder[261] = {};
  gxGetCfgString(appSettingsKey, u"CollagePath", u"", folder, 261);
  std::vector<std::u16string> picked;
  for (int32_t guard = 0; guard < kMostFiles; ++guard) {
    char16_t file[261] = {};
    if (picked.empty()) gxCopyString(file, folder, 261);
    int32_t embed = 0, format = -1;
    if (!dlgOpenPicture(dialog ? dialog : owner, document, view, file, &embed, &format, 1, -1, 0, nullptr) ||
        !file[0])
      break;
    if (!gxFileExists(file)) break;  // the remembered folder given back: nothing chosen
    picked.emplace_back(file);
  }
  if (picked.empty()) return 0;
  const std::u16string& last = picked.back();
  const size_t slash = last.find_last_of(u"/\\");
  if (slash != std::u16string::npos && slash + 1 < 261)
    gxWriteCfgString(appSettingsKey, u"CollagePath", last.substr(0, slash + 1).c_str());
  files = picked;
  order.clear();
  browsed = true;
  return 1;
}

// The preview: the collage built at 200 pixels and loaded for the
// dialog's preview control. A preview asked for while one is being built
// is made once more when that one ends.
int32_t CCollageBuilder::Preview() {
  if (busy) {
    again = true;
    return 0;
  }
  busy = true;
  for (int32_t guard = 0; guard < 8; ++guard) {
    again = false;
    preview = GXPICSTR{};
    previewValid = false;
    progress = OpenProgress(u"");
    if (Build(200)) {
      gxSetPictureName(&preview, path, 0, 0, 0);
      // Shown as bright as the side will paint it.
      preview.brightness = static_cast<int16_t>(brightness * 10);
      previewValid = gxLoadPicture(nullptr, &preview) == 0 && preview.naturalWidth > 0 && preview.naturalHeight > 0;
    }
    gxProgressDlgClose(progress);
    progress = nullptr;
    if (!again) break;
  }
  busy = false;
  return 1;
}

// The preview control: a grey ground with the preview as large as fits,
// its proportions kept, centred where there is room to spare.
void CCollageBuilder::PaintPreview(GXDLGNOTIFYSTR* n) const {
  if (!n || !n->dc) return;
  HBRUSH ground = gxCreateSolidBrush(0xC0C0C0);
  gxFillRect(n->dc, &n->rect, ground);
  gxDeleteBrush(ground);
  if (!previewValid) return;
  const int64_t rw = n->rect.right - n->rect.left, rh = n->rect.bottom - n->rect.top;
  const int64_t pw = preview.naturalWidth, ph = preview.naturalHeight;
  if (rw <= 0 || rh <= 0 || pw <= 0 || ph <= 0) return;
  int64_t w = rw, h = rw * ph / pw;
  if (h > rh) {
    h = rh;
    w = rh * pw / ph;
  }
  const int32_t x = n->rect.left + static_cast<int32_t>((rw - w) / 2), y = n->rect.top + static_cast<int32_t>((rh - h) / 2);
  gxPaintPicture(n->dc, &preview, x, y, static_cast<int32_t>(w), static_cast<int32_t>(h));
}

// The dialog's items (designs.gxr, dialog 1185).
enum : int32_t {
  kItemGrid = 0, kItemSkipRepeats = 1, kItemShuffle = 2, kItemArrangement = 3, kItemAutoPreview = 4,
  kItemColour = 5, kItemBrightness = 6, kItemPlaylist = 7, kItemPictureOption = 8, kItemPreview = 9,
  kItemReshuffle = 10
};
constexpr uint32_t kItemDisabled = 0x100000;

// The Reshuffle button is enabled only while shuffle is on.
void CCollageBuilder::EnableReshuffle(GXGENDIALOGSTR* dialogItems, int32_t count) const {
  if (count <= kItemReshuffle) return;
  GXGENDIALOGSTR& r = dialogItems[kItemReshuffle];
  const uint32_t flags = shuffle ? (r.flags & ~kItemDisabled) : (r.flags | kItemDisabled);
  if (flags != r.flags) r.flags = flags | GXDLG_CHANGED;
}

// A changed item read into the builder; a preview follows while auto
// preview is on.
void CCollageBuilder::ItemChanged(GXDLGNOTIFYSTR* n) {
  const GXGENDIALOGSTR& it = n->items[n->item];
  const int32_t value = static_cast<int32_t>(it.value);
  switch (n->item) {
    case kItemGrid: {
      const int32_t g = std::clamp(value, 0, 19);
      columns = gridColumns[g];
      rows = gridRows[g];
      break;
    }
    case kItemSkipRepeats:
      allowRepeats = value ? 0 : 1;
      break;
    case kItemShuffle:
      shuffle = value ? 1 : 0;
      EnableReshuffle(n->items, n->count);
      break;
    case kItemArrangement:
      arrangement = value == 1 || value == 2 ? value : 0;
      break;
    case kItemAutoPreview:
      autoPreview = value ? 1 : 0;
      break;
    case kItemColour: {
      const DOCTABLE<GXCOLORTAB>& colours = document->colours;
      if (colours.entries && value >= 0 && value < colours.count) colour = colours.entries[value].rgb & 0xFFFFFF;
      break;
    }
    case kItemBrightness:
      brightness = std::clamp(value, -10, 10);
      break;
    case kItemPictureOption:
      pictureOption = value ? 1 : 0;
      break;
    case kItemPlaylist:
      usePlaylist = value && playlistUsable ? 1 : 0;
      break;
    default:
      return;
  }
  if (autoPreview) Preview();
}

LRESULT artCollageDialogProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM || message == GXDLG_ITEMCHANGED) {
    auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
    auto* b = n ? reinterpret_cast<CCollageBuilder*>(n->state) : nullptr;
    if (!b || !n->items || n->item < 0 || n->item >= n->count) return 0;
    if (message == WM_DRAWITEM && n->item == kItemPreview) b->PaintPreview(n);
    if (message == GXDLG_ITEMCHANGED) b->ItemChanged(n);
    return 0;
  }
  if (message != WM_COMMAND) return 0;
  auto* b = reinterpret_cast<CCollageBuilder*>(lParam);
  const int32_t control = static_cast<int32_t>(wParam & 0xFFFF);
  if (control == 41) b->BrowseFiles(dialog);
  // A disabled Reshuffle button (shuffle off) is not pressed.
  if (control == 43 && b->items && b->itemCount > kItemReshuffle &&
      (b->items[kItemReshuffle].flags & kItemDisabled))
    return 0;
  if (control == 43) {
    // Reshuffle: both orders are made anew.
    b->period = 0;
    b->pattern.clear();
    b->order.clear();
  }
  if (control == 27 || ((control == 41 || control == 43) && b->autoPreview)) b->Preview();
  return 0;
}

// Builds the collage at 800 pixels and installs it. A failed build removes
// the design's background; a build its user cancelled leaves the design as
// it was (0).
int32_t CCollageBuilder::Apply() {
  if (!row) return 0;
  if (!Build(800)) {
    // A collage that could not be made leaves the design without the old
    // background rather than with a stale one; a cancel leaves it as it was.
    if (!cancelled) artRemoveBackground(view);
    return 0;
  }
  mfSetBackground(set, adaptive, block, blockIndex, row, side, path, 4, 100, 100, 0, brightness * 10, 1, nullptr,
                  layout);
  LABELSIDESTR& s = row->sides[side];
  s.collagePresent = 1;
  s.collageOptions = static_cast<uint16_t>((shuffle ? kOptShuffle : 0) | (allowRepeats ? 0 : kOptSkipRepeats) |
                                           (arrangement == 2 ? kOptFit : 0) | (arrangement == 1 ? kOptRepeat : 0) |
                                           (usePlaylist ? kOptPlaylist : 0) | (pictureOption ? kOptPicture : 0));
  s.collageColumns = columns;
  s.collageRows = rows;
  s.collageSpacing = static_cast<uint16_t>(brightness);
  s.collageColour = static_cast<int32_t>(colour);
  // Copies in the document's pool replace the side's lists.
  LABELSIDESTR lists{};
  std::vector<char16_t*> names;
  for (const auto& f : files) names.push_back(const_cast<char16_t*>(f.c_str()));
  lists.collageFileCount = static_cast<int32_t>(names.size());
  lists.collageFiles = names.data();
  lists.collageOrder = order.data();
  lists.collageOrderCount = static_cast<int32_t>(order.size());
  lists.collagePattern = pattern.data();
  lists.collagePatternLength = static_cast<int32_t>(pattern.size());
  mfCopySideLists(document, &s, &lists);
  s.collageFileCount = lists.collageFileCount;
  s.collageOrderCount = lists.collageOrderCount;
  s.collagePatternLength = lists.collagePatternLength;
  s.collagePeriod = period;
  if (view->window) {
    InvalidateRect(view->window, nullptr, 0);
    UpdateWindow(view->window);
  }
  return 1;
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

namespace {

// Whether any song of the playlist gives a cover, row by row under a
// progress dialog until the first one does. None: the playlist is not
// offered (a search the user cancelled counts as none found).
void CCollageBuilder::FindFirstCover() {
  progress = OpenProgress(Text(kStrGathering).c_str());
  bool found = false;
  for (int32_t r = 0; r < source.rows && !found; ++r) {
    if (!Progress(r * 100 / source.rows)) break;
    found = !PlaylistCandidate(source, r).file.empty();
  }
  gxProgressDlgClose(progress);
  progress = nullptr;
  cancelled = false;
  if (found) return;
  playlistUsable = 0;
  usePlaylist = 0;
  source.rows = 0;
}

}  // namespace

int32_t artCollageAvailable(VIEWSTR*) { return 1; }

int32_t artCollageCommand(HWND owner, VIEWSTR* view) {
  if (!view || !view->document || !view->document->layoutSet) return 0;
  CCollageBuilder b;
  b.Setup(view, owner);
  if (!b.row) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(nullptr, kCollageDialog, &count);
  if (!items || count < 10) {
    if (items) gxFreeDialogData(items, count);
    return 0;
  }
  if (b.playlistUsable) b.FindFirstCover();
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
  // Without songs that give covers the playlist and skip-repeats boxes
  // are cleared and off, and repeats are allowed.
  items[7].value = b.usePlaylist;
  if (!b.playlistUsable) {
    b.allowRepeats = 1;
    items[1].value = 0;
    items[1].flags |= 0x100000;
    items[7].flags |= 0x100000;
  }
  items[8].value = b.pictureOption;
  b.EnableReshuffle(items, count);
  b.items = items;
  b.itemCount = count;
  // A first preview for the dialog to show.
  b.Preview();
  const int32_t ok = gxGenDialogBox(nullptr, kCollageDialog, owner, artCollageDialogProc, items, count,
                                    reinterpret_cast<intptr_t>(&b));
  b.items = nullptr;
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
    // The command is done once the dialog ended with OK, whether or not
    // the collage could be made (a failure removed the old background).
    b.Apply();
    result = 1;
    gxSetCursor(was);
    gxWriteCfgInt(u"Collage", u"AutoPreview", items[4].value ? 1 : 0);
  }
  items[0].entries = nullptr;
  gxFreeDialogData(items, count);
  return result;
}
