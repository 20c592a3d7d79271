// kvedit: a scripted editing session against a project's text.
//
//   kvedit FILE SCRIPT [SAVED] [--frame N] [--png IMAGE]
//
// Opens the project FILE, puts the caret at the start of the text of its
// N-th text frame (counted over the pages in order from 0; the first when
// not given), in that frame's design, and runs the commands of the file SCRIPT: the text commands
// (text/editscript.h: type, key, undo, redo, layout, dump) and the object
// commands (canvas/objscript.h: clicks, drags, alignment, snapping and
// guides on the frame's page), and "view-command N" lines, which send
// command N to the design view as its menu would. The dumps are printed, followed by
// the rectangle of every object of the frame's page ("object I TYPE x y w
// h"). With IMAGE the frame's page is painted into that PNG file at 100
// dpi after the script, as the screen shows it ("png IMAGE" is printed).
// With SAVED the project is saved there. Exit codes: 0 done, 1 the
// project could not be opened or saved, has no such frame, or its page
// could not be painted, 2 bad arguments or a bad script line (of SCRIPT or
// of the GX_SCRIPT answers).
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "kvos/cliargs.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objnames.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "canvas/objscript.h"
#include "canvas/paint.h"
#include "designs/designs.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/codepage.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"
#include "stocks/layoutgeom.h"
#include "text/editscript.h"
#include "text/charfmt.h"
#include "text/textcaret.h"
#include "text/textenter.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/viewcommand.h"
#include "windows/winerror.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// The n-th text frame over the pages in order, with its page.
TEXTFRAMESTR* FindFrame(DOCUMENTSTR* d, int32_t n, int32_t* page) {
  for (int32_t p = 0; p < d->pageCount; ++p) {
    for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next) {
      if (o->type != OBJ_TEXTFRAME || !static_cast<TEXTFRAMESTR*>(o)->store) continue;
      if (n-- == 0) {
        *page = p;
        return static_cast<TEXTFRAMESTR*>(o);
      }
    }
  }
  return nullptr;
}

// The page painted at `dpi` into a PNG file, as the screen shows it (the
// page's main-flow area, the objects and their text); false when it could
// not be painted or written.
bool PaintPage(DOCUMENTSTR* d, int32_t page, const std::string& path, int32_t dpi) {
  TEXTSTORESTR* main = d->mainText;
  if (!main || !main->layout || page < 0 || page >= main->entryCount || page >= d->pageCount) return false;
  RECT r{};
  viewGetLayoutEntryRect(main, page, &r);
  const int64_t w = (int64_t{r.right} - r.left) * dpi / 1200, h = (int64_t{r.bottom} - r.top) * dpi / 1200;
  if (w < 1 || h < 1 || w > 32767 || h > 32767) return false;
  HDC dc = gxGetDIBDC(static_cast<int32_t>(w), static_cast<int32_t>(h));
  if (!dc) return false;
  gxSetDCLogPixels(dc, dpi, dpi);
  VIEWSTR paint{};
  paint.document = d;
  paint.zoom = 1200;
  paint.design = paint.block = -1;
  paint.currentPage = -1;
  paint.scrollX = r.left;
  paint.scrollY = d->pages[page].top;
  gxSaveDC(dc);
  bool ok = viewSetupPageDC(main, &paint, page, dc) && viewPaintPage(d, &paint, page, dc, 0, 0) != PAINT_FAILED;
  gxRestoreDC(dc, -1);
  txtReleaseDCFonts(dc);
  ok = ok && gxSaveDCToPng(dc, path.c_str());
  gxDeleteDC(dc);
  return ok;
}

const kvcli::Tool kTool = {
    "kvedit",
    "usage: kvedit FILE SCRIPT [SAVED] [--frame N] [--png IMAGE]\n"
    "Opens the project FILE, puts the caret at the start of its N-th text frame (0: the first)\n"
    "and runs the text and object commands of the file SCRIPT, printing its dumps and the\n"
    "rectangle of every object of the frame's page.\n"
    "  --frame N    the text frame, counted over the pages in order from 0\n"
    "  --png IMAGE  paint the frame's page into that PNG file at 100 dpi after the script\n"
    "  SAVED        save the project there afterwards\n"
    "  --                 every argument after it is an operand\n"
    "  --help, --version\n",
    {{"--frame", 1}, {"--png", 1}}};

}  // namespace

int main(int argc, char** argv) {
  // 8-bit text of older documents is read in the user's locale's character
  // set, as the designer reads it.
  kvos::UseLocaleCodePage();
  std::string file, scriptFile, saved, png;
  int32_t frameNumber = 0;
  if (const int status = kvcli::Check(argc, argv, kTool); status >= 0) return status;
  if (!gxScriptFromEnvironment()) return 2;  // a GX_SCRIPT line that does not read stops the run
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--frame" && i + 1 < argc) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      if (!argv[i][0] || *end || n < 0 || n > 0x7FFFFFFF) return kvcli::Refuse(kTool, "bad frame number", argv[i]);
      frameNumber = static_cast<int32_t>(n);
    } else if (a == "--png" && i + 1 < argc) {
      png = argv[++i];
    } else if (file.empty()) {
      file = a;
    } else if (scriptFile.empty()) {
      scriptFile = a;
    } else if (saved.empty()) {
      saved = a;
    } else {
      return kvcli::Refuse(kTool, "too many arguments", nullptr);
    }
  }
  if (file.empty() || scriptFile.empty()) return kvcli::Refuse(kTool, "missing FILE or SCRIPT", nullptr);
  // A regular file only: a FIFO named as the script is refused, not waited on.
  std::string scriptBytes;
  if (!kvos::ReadFileCapped(scriptFile, size_t{1} << 30, &scriptBytes)) {
    std::fprintf(stderr, "kvedit: no script %s\n", scriptFile.c_str());
    return 2;
  }
  std::stringstream script(scriptBytes);
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  winInstallStoreUi();
  VIEWSTR* view = winLoadDocument(kvos::ToUtf16(file).c_str());
  if (!view) {
    std::fprintf(stderr, "kvedit: %s could not be opened\n", file.c_str());
    return 1;
  }
  DOCUMENTSTR* d = view->document;
  int32_t page = 0;
  TEXTFRAMESTR* frame = FindFrame(d, frameNumber, &page);
  if (!frame) {
    std::fprintf(stderr, "kvedit: %s has no text frame %d\n", file.c_str(), frameNumber);
    winFreeLoadedDocument(view);
    return 1;
  }
  // The view edits the frame's text as a click into it would start, in the
  // frame's design: the object commands select among that design's objects,
  // and the design's area (grid origin, guides) is the document's current
  // one, as when the program follows the caret into a frame's cell.
  if (d->layoutSet && frame->layout >= 0 && frame->block >= 0) {
    const int32_t sides = std::max(1, stkLayoutSides(d->layoutSet, frame->layout));
    mfSetCurrentCell(d->layoutSet, view, frame->layout, frame->block, frame->design, page % sides, 0, 0, 0, 0, 0);
  }
  view->design = frame->design;
  view->block = frame->block;
  view->layout = frame->layout;
  view->toolMode = 1;
  view->caretAllowed = 1;
  view->focus = 1;
  view->textValues[0] = -1;
  view->currentPage = page;
  // The view shows the frame's design, so the pointer tool may select the
  // objects of that design (and new objects join it).
  view->design = frame->design;
  view->block = frame->block;
  view->layout = frame->layout;
  txtFrameEnterText(view, frame, 0);
  // "view-command N" lines reach the design view's command routing (the
  // format dialogs, answered from the window library's script); the lines
  // between them run as edit scripts.
  std::string out;
  int32_t ok = 1;
  std::string block, line;
  std::istringstream lines(script.str());
  int32_t lineNumber = 0, blockStart = 1;
  // A script that stops at a bad line says so on standard error: the
  // script's own report of the line (numbered within the run of commands
  // that begins at blockStart).
  auto flush = [&] {
    if (ok && !block.empty()) {
      const size_t before = out.size();
      ok = objRunEditScript(view, block, &out);
      if (!ok) {
        std::istringstream said(out.substr(before));
        std::string why, last;
        while (std::getline(said, why))
          if (why.rfind("error: ", 0) == 0 || why.rfind("script line ", 0) == 0) last = why;
        std::fprintf(stderr, "kvedit: %s: the commands from line %d stopped: %s\n", scriptFile.c_str(), blockStart,
                     last.empty() ? "a command failed" : last.c_str());
      }
    }
    block.clear();
    blockStart = lineNumber + 1;
  };
  while (std::getline(lines, line)) {
    ++lineNumber;
    if (line.rfind("view-command ", 0) == 0) {
      flush();
      // The whole rest of the line is the command's number.
      const char* text = line.c_str() + 13;
      char* end = nullptr;
      errno = 0;
      const unsigned long id = std::strtoul(text, &end, 10);
      while (end && (*end == ' ' || *end == '\t' || *end == '\r')) ++end;
      const bool valid = std::isdigit(static_cast<unsigned char>(*text)) && end && !*end && errno == 0 && id > 0 &&
                         id <= 0xFFFFFFFFul;
      if (ok && !valid)
        std::fprintf(stderr, "kvedit: %s: line %d: no command number in \"%s\"\n", scriptFile.c_str(), lineNumber,
                     line.c_str());
      if (ok && valid) winViewCommand(view, static_cast<uint32_t>(id), 0, 0);
      if (!valid) ok = 0;
      blockStart = lineNumber + 1;
      continue;
    }
    block += line + "\n";
  }
  flush();
  std::fputs(out.c_str(), stdout);
  int32_t index = 0;
  for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next, ++index)
    std::printf("object %d %s %d %d %d %d\n", index, objTypeName(o->type), o->x, o->y, o->width, o->height);
  int32_t rc = ok ? 0 : 2;
  if (ok && !png.empty()) {
    if (PaintPage(d, page, png, 100)) {
      std::printf("png %s\n", png.c_str());
    } else {
      std::fprintf(stderr, "kvedit: page %d could not be painted into %s\n", page, png.c_str());
      rc = 1;
    }
  }
  if (ok && !saved.empty()) {
    GXCHAR name[GX_MAX_PATH] = {};
    gxCopyString(name, kvos::ToUtf16(saved).c_str(), GX_MAX_PATH);
    if (!winSaveDocument(view, nullptr, name, 0, 0)) {
      std::fprintf(stderr, "kvedit: %s could not be saved\n", saved.c_str());
      rc = 1;
    } else {
      std::printf("saved %s\n", saved.c_str());
    }
  }
  winFreeLoadedDocument(view);
  return rc;
}
