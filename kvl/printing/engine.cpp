// Print-engine output and the engine queue.
#include "printing/engine.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "gxmemman/fileops.h"
#include "gxmemman/path.h"
#include "gxwin/imagefile.h"
#include "gxwin/picture.h"
#include "gxwin/waitcursor.h"
#include "kvos/utf.h"
#include "printing/output.h"
#include "printing/sheetprint.h"
#include "stocks/layoutgeom.h"

namespace {

// One queued page.
struct ENGINEITEMSTR {
  // UTF-8 path of the page's image; the item owns the file, and FreeItem deletes it.
  std::string imageFile;
  int32_t device = 0, quality = 0, copies = 1;
  KorvalineBitmapPrintEngine* engine = nullptr;  // one reference held
  // prnRunEngineItems fills the counter and the total just before printing. The counter goes up by
  // one with each PrintImage call and runs on from one page to the next.
  int32_t copyCounter = 0, copyTotal = 0, reserved = 0;
  RECT page{};  // 1/1000 inch
  std::u16string deviceName, documentName, parameters;
};
// One queue for the whole process, not one per job: running or discarding it empties it for every
// job. Pages print in the order they were added.
std::vector<ENGINEITEMSTR> g_queue;

// Folder of the running executable with its trailing slash, so a file name can be appended
// directly; empty when the link cannot be read.
std::string ProgramFolder() {
  char path[4096];
  // readlink writes no terminator, so one byte is held back for the zero added below.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  path[n] = 0;
  std::string p(path);
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

// Clearing the engine pointer matters: prnRunEngineItems frees a printed item, and
// prnDiscardEngineItems then visits it again. Without it the reference would be given back twice.
void FreeItem(ENGINEITEMSTR& item) {
  if (!item.imageFile.empty()) std::remove(item.imageFile.c_str());
  if (item.engine) item.engine->ops->Release(item.engine);
  item.engine = nullptr;
}

// Block whose label sets the page size; an index outside the block table falls back to block 0.
int32_t DesignBlock(PRINTJOBSTR* job) {
  const int32_t b = job->settings.designRange.block;
  return b > 0 && b < PRN_MAX_BLOCKS ? b : 0;
}

// Scales in 64 bits and rounds halves away from zero: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5
// gives -3. den must be positive.
int32_t MulDiv(int32_t v, int32_t num, int32_t den) {
  const int64_t p = int64_t{v} * num;
  return static_cast<int32_t>((p >= 0 ? p + den / 2 : p - den / 2) / den);
}

}  // namespace

KorvalineBitmapPrintEngine* prnLoadEngine(const char* name) {
  if (!name || !name[0]) return nullptr;
  // Only a plain name: nothing from outside can point the loader at
  // another folder.
  for (const char* p = name; *p; ++p) {
    const char c = *p;
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return nullptr;
  }
  const std::string folder = ProgramFolder();
  if (folder.empty()) return nullptr;
  // RTLD_NOW makes a module with unresolved functions fail here instead of in the middle of a
  // print; RTLD_LOCAL keeps its symbols from serving modules loaded later.
  void* module = dlopen((folder + name + ".so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return nullptr;
  auto init = reinterpret_cast<InitBitmapPrintEngineUnicodeProc>(dlsym(module, "InitBitmapPrintEngineUnicode"));
  // The module stays loaded: engines and their items may outlive this call.
  if (!init) return nullptr;
  const std::u16string lib = kvos::ToUtf16(folder);
  return init(lib.c_str(), u"");
}

void prnReleaseEngine(PRINTSETSTR* s) {
  if (!s) return;
  // Only the settings' own reference goes; queued pages hold theirs, so they can still be printed
  // afterwards.
  if (s->engine) s->engine->ops->Release(s->engine);
  s->engine = nullptr;
  s->addOnName[0] = 0;
}

void prnApplyCustomParams(PRINTJOBSTR* job) {
  if (!job || !job->settings.engine) return;
  GXCHAR text[2048];
  prnCustomPrintParams(job, text, 2048);
  job->settings.engine->ops->SetParams(job->settings.engine, 0, text);
}

// Opens a page: the engine gives resolution and image size, the label fills in a missing size, and
// the new bitmap becomes job->output until prnEndEnginePage takes it. Every failure returns 0
// before job->output is set.
int32_t prnStartEnginePage(PRINTJOBSTR* job) {
  PRINTSETSTR& s = job->settings;
  if (!s.engine) return 0;
  // Parameters go first, so the engine already has them when it is asked for its geometry.
  prnApplyCustomParams(job);
  IMAGEGEOMSTR g{};
  if (!s.engine->ops->GetImageGeometry(s.engine, 0, s.deviceIndex, s.deviceQuality, &g, s.jobSequence > 0, 0))
    return 0;
  if (g.resolution < 1 || g.resolution > 9600) return 0;
  RECT label{};
  if (!stkJobLabelRect(job, DesignBlock(job), 0, 1, 0x2, &label, nullptr)) return 0;
  // A zero edge means the engine leaves the size to the label. With 1200 units to the inch, a
  // label 4800 units wide at 300 dots per inch gives 4800 * 300 / 1200 = 1200 pixels.
  if (g.right == 0) g.right = MulDiv(label.right - label.left, g.resolution, PRN_UNITS);
  if (g.bottom == 0) g.bottom = MulDiv(label.bottom - label.top, g.resolution, PRN_UNITS);
  s.geometry = g;
  // Subtracted in 64 bits because the edges come from the engine and could overflow 32; the limits
  // also keep the casts below exact.
  const int64_t w = int64_t{g.right} - g.left, h = int64_t{g.bottom} - g.top;
  if (w < 1 || h < 1 || w > 32767 || h > 32767) return 0;
  HDC dc = prnNewLabelBitmap(job, static_cast<int32_t>(w), static_cast<int32_t>(h), g.resolution, &label);
  if (!dc) return 0;
  // Kept for prnEndEnginePage, which passes the same rectangle to the engine as the page's place.
  job->engineLabel = label;
  job->output = dc;
  return 1;
}

// Closes the page begun by prnStartEnginePage: the bitmap is saved to a temporary file and queued,
// and image and context are freed on every path.
int32_t prnEndEnginePage(PRINTJOBSTR* job) {
  PRINTSETSTR& s = job->settings;
  HDC dc = job->output;
  // Cleared before anything can fail, so the job never keeps a context that is deleted below.
  job->output = nullptr;
  if (!dc) return 0;
  int32_t ok = 0;
  GXCHAR temp[261] = {0};
  GXIMG* image = gxGetIMGFromDC(dc);
  if (image && gxGetTempFileName(nullptr, 261, temp)) {
    const std::string path = kvos::ToUtf8(temp);
    // The page in the engine's image type (BMP, JPEG or PNG) at its
    // resolution.
    if (gxSaveIMG(image, s.geometry.imageType, temp, s.geometry.resolution)) {
      const RECT& l = job->engineLabel;
      // From print units to thousandths of an inch: at 1200 units to the inch, 1800 becomes 1500.
      const RECT page{MulDiv(l.left, 1000, PRN_UNITS), MulDiv(l.top, 1000, PRN_UNITS),
                      MulDiv(l.right, 1000, PRN_UNITS), MulDiv(l.bottom, 1000, PRN_UNITS)};
      GXCHAR params[2048];
      prnCustomPrintParams(job, params, 2048);
      // On success the queue owns the file; on failure it is still ours and has to be deleted
      // here.
      if (!prnAddEngineItem(s.engine, s.deviceIndex, s.deviceQuality, path.c_str(), std::max(1, s.pageCopies), &page,
                            0, s.stockSetupName, job->options.title, params)) {
        std::remove(path.c_str());
        gxFreeIMG(image);
        gxDeleteDC(dc);
        return 0;
      }
      // The copies now belong to the queued page. Unless the count is set again, the next page is
      // queued with one copy.
      s.pageCopies = 0;
      ok = 1;
    } else {
      // A failed save may leave a partial file behind.
      std::remove(path.c_str());
    }
  }
  if (image) gxFreeIMG(image);
  gxDeleteDC(dc);
  return ok;
}

// On 0 the image file stays with the caller and no engine reference has been taken.
int32_t prnAddEngineItem(KorvalineBitmapPrintEngine* engine, int32_t device, int32_t quality, const char* imageFile,
                         int32_t copies, const RECT* page, int32_t reserved, const GXCHAR* deviceName,
                         const GXCHAR* documentName, const GXCHAR* parameters) {
  if (!engine || !imageFile) return 0;
  try {
    ENGINEITEMSTR item;
    item.imageFile = imageFile;
    item.device = device;
    item.quality = quality;
    item.copies = std::max(1, copies);
    item.reserved = reserved;
    if (page) item.page = *page;
    item.deviceName = deviceName ? deviceName : u"";
    item.documentName = documentName ? documentName : u"";
    item.parameters = parameters ? parameters : u"";
    g_queue.push_back(std::move(item));
  } catch (...) {
    return 0;
  }
  // The reference is taken only after the push, the step that can throw, so a failed push leaves
  // nothing to give back.
  engine->ops->AddRef(engine);
  g_queue.back().engine = engine;
  return 1;
}

void prnDiscardEngineItems() {
  for (ENGINEITEMSTR& item : g_queue) FreeItem(item);
  g_queue.clear();
}

int32_t prnRunEngineItems(PRINTJOBSTR* job, HWND) {
  int32_t result = 1;
  // A PDF export is written at the end of the job; nothing lands under the
  // name when it cannot be.
  if (job && job->settings.pdf) {
    // A failed PDF makes the result 0 but does not stop the queued pages below from being printed.
    if (!prnSavePdf(job)) result = 0;
    prnDestroyPdf(job);
  }
  int32_t total = 0;
  // The total has to be known before the first page prints: pages with 2 and 3 copies both report
  // 5.
  for (const ENGINEITEMSTR& i : g_queue) total += i.copies;
  int32_t counter = 0;
  for (size_t next = 0; next < g_queue.size(); ++next) {
    ENGINEITEMSTR& item = g_queue[next];
    item.copyCounter = counter;
    item.copyTotal = total;
    // Lets code called during PrintImage reach the item through the job, for instance to pass it
    // to prnEngineItemCopies. It is cleared again before the item is freed.
    if (job) job->settings.currentEngineItem = &item;
    int32_t done = 0, printed = 1;
    const std::u16string file = kvos::ToUtf16(item.imageFile);
    while (done < item.copies) {
      ++item.copyCounter;
      // Goes in as the copies still wanted and comes back as the copies printed. With 5 copies and
      // 2 done it goes in as 3; an answer of 9 is cut to 3.
      int32_t due = item.copies - done;
      // Sent before each call, because queued pages may share an engine and still differ in their
      // parameters.
      item.engine->ops->SetParams(item.engine, 0, item.parameters.c_str());
      printed = item.engine->ops->PrintImage(item.engine, 0, item.device, item.quality, file.c_str(), &item.page, job,
                                             item.copyCounter, item.copyTotal, item.reserved, item.deviceName.c_str(),
                                             &due, item.documentName.c_str());
      if (!printed) break;
      // An engine that claims no copy printed still moves the count on.
      done += std::clamp(due, 1, item.copies - done);
    }
    counter = item.copyCounter;
    if (job) job->settings.currentEngineItem = nullptr;
    FreeItem(item);
    if (!printed) {
      result = 0;
      break;
    }
  }
  // After a failure this also drops the pages that were never reached, so they cannot print with a
  // later job.
  prnDiscardEngineItems();
  return result;
}

// The engine's picture of a preview page: the page drawn into a bitmap at
// the engine's resolution, saved as its source image, made into the
// engine's preview image and shown at the label's place on the sheet.
struct PRNENGINEPREVIEW {
  // The page as drawn, handed to the engine; the next field names the picture that is shown. Both
  // files belong to this structure.
  GXCHAR source[261] = {0};
  GXCHAR preview[261] = {0};
  int32_t supported = 0;
  // Set at creation and cleared by the first begin, so a page is drawn once and later repaints
  // reuse its picture.
  int32_t redraw = 0;
  // Set by begin and cleared by end: tells end that a fresh bitmap is waiting to be turned into a
  // picture.
  int32_t drawn = 0;
  HDC bitmap = nullptr;
  IMAGEGEOMSTR geometry{};
  RECT label{};  // 1/1200 inch on the page
  GXPICSTR picture{};
  int32_t loaded = 0;
  // The wait cursor shown before the page's picture was begun (as
  // gxWaitCursorText gives it), put back when it ends; -1 while none is
  // shown for it.
  int32_t waitBefore = -1;
};

namespace {

// The progress window, when there is one, takes precedence over the job's owner window.
uintptr_t OwnerOf(PRINTJOBSTR* job) {
  const HWND w = job->progressWindow ? job->progressWindow : job->ownerWindow;
  return static_cast<uintptr_t>(w.id);
}

void DropPicture(PRNENGINEPREVIEW* p) {
  if (p->loaded) gxFreePicture(&p->picture);
  p->picture = GXPICSTR{};
  p->loaded = 0;
}

// The wait cursor over the engine's picture of a page: on as the page is
// begun, and the one shown before back once the picture is made.
void ShowWait(PRNENGINEPREVIEW* p) {
  // Saved only once; a second call would otherwise store the wait cursor itself as the one to
  // restore.
  if (p->waitBefore < 0) p->waitBefore = gxWaitCursorText();
  mnSetWaitCursor(0);
}
void EndWait(PRNENGINEPREVIEW* p) {
  if (p->waitBefore < 0) return;
  // The saved value and the argument are numbered differently: a saved 0 is passed as -1, a saved
  // 1 as 0, and other values unchanged.
  mnSetWaitCursor(p->waitBefore == 0 ? -1 : p->waitBefore == 1 ? 0 : p->waitBefore);
  p->waitBefore = -1;
}

void RemoveFiles(PRNENGINEPREVIEW* p) {
  for (const GXCHAR* f : {p->source, p->preview})
    if (f[0]) std::remove(kvos::ToUtf8(f).c_str());
}

}  // namespace

int32_t prnCreateEnginePreview(PRINTJOBSTR* job) {
  if (!job) return 0;
  prnFreeEnginePreview(job);
  PRINTSETSTR& s = job->settings;
  if (prnOutputKind(&s) != PRN_OUT_ENGINE) return 1;
  if (!s.engine) return 0;
  auto* p = new PRNENGINEPREVIEW;
  p->supported = s.engine->ops->SupportsPreview(s.engine, OwnerOf(job), s.deviceIndex) ? 1 : 0;
  // The names start out empty, so RemoveFiles skips any that was not obtained when this chain
  // stops early.
  if (!p->supported || !gxGetTempFileName(nullptr, 261, p->source) || !gxGetTempFileName(nullptr, 261, p->preview)) {
    RemoveFiles(p);
    delete p;
    return 0;
  }
  p->redraw = 1;
  job->enginePreview = p;
  return 1;
}

void prnFreeEnginePreview(PRINTJOBSTR* job) {
  PRNENGINEPREVIEW* p = job ? job->enginePreview : nullptr;
  if (!p) return;
  // A bitmap is still here only when a begun page was never ended; the wait cursor is put back for
  // the same case.
  if (p->bitmap) gxDeleteDC(p->bitmap);
  EndWait(p);
  DropPicture(p);
  RemoveFiles(p);
  delete p;
  job->enginePreview = nullptr;
}

void prnRefreshEnginePreview(PRINTJOBSTR* job) {
  prnFreeEnginePreview(job);
  // If this fails the job has no preview state, and prnBeginEnginePreview hands back the screen
  // for the plain rendering.
  prnCreateEnginePreview(job);
}

HDC prnBeginEnginePreview(PRINTJOBSTR* job, HWND window, HDC screen, int32_t, HDC* out) {
  PRNENGINEPREVIEW* p = job ? job->enginePreview : nullptr;
  HDC result = screen;
  if (p && p->supported) {
    result = nullptr;  // nothing new to draw: the picture made before shows
    PRINTSETSTR& s = job->settings;
    if (p->redraw && s.engine) {
      // Cleared before the attempt, so a page that cannot be prepared is not tried again at each
      // repaint; prnEndEnginePreview then fills its area with the stock brush.
      p->redraw = 0;
      RemoveFiles(p);
      DropPicture(p);
      prnApplyCustomParams(job);
      IMAGEGEOMSTR g{};
      RECT label{};
      // Asked as a preview, an engine without a usable device still
      // answers with its resolution.
      if (s.engine->ops->GetImageGeometry(s.engine, static_cast<uintptr_t>(window.id), s.deviceIndex,
                                          s.deviceQuality, &g, 0, 1) &&
          g.resolution >= 1 && g.resolution <= 9600 && stkJobLabelRect(job, DesignBlock(job), 0, 1, 0x2, &label, nullptr)) {
        if (g.right == 0) g.right = MulDiv(label.right - label.left, g.resolution, PRN_UNITS);
        if (g.bottom == 0) g.bottom = MulDiv(label.bottom - label.top, g.resolution, PRN_UNITS);
        const int64_t w = int64_t{g.right} - g.left, h = int64_t{g.bottom} - g.top;
        if (w >= 1 && h >= 1 && w <= 32767 && h <= 32767) {
          p->bitmap = prnNewLabelBitmap(job, static_cast<int32_t>(w), static_cast<int32_t>(h), g.resolution, &label);
          if (p->bitmap) {
            ShowWait(p);
            p->geometry = g;
            p->label = label;
            p->drawn = 1;
            result = p->bitmap;
          }
        }
      }
    }
  }
  if (out) *out = result;
  return result;
}

// Runs on every repaint, but makes a picture only after a begin that returned a bitmap; otherwise
// it just paints the one already loaded.
HDC prnEndEnginePreview(PRINTJOBSTR* job, HWND window, HDC, const RECT* rect, HDC screen) {
  PRNENGINEPREVIEW* p = job ? job->enginePreview : nullptr;
  if (!p || !p->supported) return screen;
  PRINTSETSTR& s = job->settings;
  if (p->drawn) {
    p->drawn = 0;
    GXIMG* image = p->bitmap ? gxGetIMGFromDC(p->bitmap) : nullptr;
    if (image && gxSaveIMG(image, p->geometry.imageType, p->source, p->geometry.resolution) && s.engine) {
      const std::string preview = kvos::ToUtf8(p->preview);
      // Any earlier file has to go, or the access check below would take it for the engine's new
      // picture.
      std::remove(preview.c_str());
      // An engine that makes no picture of its own shows the page as drawn.
      if (!s.engine->ops->CreatePreview(s.engine, static_cast<uintptr_t>(window.id), s.deviceIndex, s.deviceQuality,
                                        p->source, p->preview, nullptr) ||
          access(preview.c_str(), F_OK) != 0)
        gxCopyNamedFile(p->source, p->preview, FALSE);
      gxSetPictureName(&p->picture, p->preview, 0, 0, 0);
      // gxLoadPicture answers 0 on success, hence the reversed test.
      p->loaded = gxLoadPicture(nullptr, &p->picture) == 0 ? 1 : 0;
      if (!p->loaded) p->picture = GXPICSTR{};
    }
    if (image) gxFreeIMG(image);
    if (p->bitmap) gxDeleteDC(p->bitmap);
    p->bitmap = nullptr;
    EndWait(p);
  }
  // The picture stands where the label lies on the sheet (the page's
  // rectangle when no label was measured).
  RECT at = p->label;
  // The label is still empty when begin failed before measuring or creating the bitmap.
  if (at.right <= at.left || at.bottom <= at.top) at = rect ? *rect : RECT{};
  if (p->loaded)
    gxPaintPicture(screen, &p->picture, at.left, at.top, at.right - at.left, at.bottom - at.top);
  else
    gxFillRect(screen, &at, gxGetStockBrush(1));
  return screen;
}

int32_t prnEnginePreviewIdle(PRINTJOBSTR* job) {
  const PRNENGINEPREVIEW* p = job ? job->enginePreview : nullptr;
  return !p || !p->supported || !p->loaded ? 1 : 0;
}

int32_t prnEnginePreviewAvailable() { return 1; }

// item must be null or point to a live queue entry, since the cast cannot check it; null gives
// zero for both counts.
void prnEngineItemCopies(const void* item, int32_t* counter, int32_t* total) {
  const auto* i = static_cast<const ENGINEITEMSTR*>(item);
  if (counter) *counter = i ? i->copyCounter : 0;
  if (total) *total = i ? i->copyTotal : 0;
}

int32_t prnEngineQueueLength() { return static_cast<int32_t>(g_queue.size()); }
