// Fuzz target: random editing sessions. A small story is laid out with
// three objects on its page and a view edits it; the input is a list of
// two-byte events: keys (with Shift and Ctrl), typed characters, pastes of
// up to 64,000 units, undo, and layout to the end, and object events
// (presses, drags and releases of the pointer anywhere on or off the page,
// lost capture, select all, alignment, guides, moves, handle drags of
// lines, wrap margins and rotation, new objects' rectangles, inline
// pictures put into the text; canvas/objscript.h).
// After every event the store's and the object lists' invariants are
// checked; a broken one aborts the run as a finding.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "canvas/objscript.h"
#include "canvas/objtrack.h"
#include "canvas/objtypes.h"
#include "doc/document.h"
#include "doc/view.h"
#include "fuzztarget.h"
#include "gxwin/gxwin.h"
#include "text/editscript.h"
#include "text/layout.h"
#include "text/layoutfixture.h"
#include "text/textcaret.h"
#include "text/textedit.h"
#include "text/textenter.h"

KV_FUZZ_TARGET(editscript) {
  if (size > 4096) return 0;
  std::string error;
  TXTFIXTURE* fx = txtFixtureLoad(
      "pages 1200 2400 100\npara : one two \\s300three\npara : \\- four\\tfive\\nsix\npara : seven\n", &error);
  if (!fx) return 0;
  DOCUMENTSTR* d = txtFixtureDocument(fx);
  TEXTSTORESTR* store = txtFixtureStore(fx);
  gxClearUndo(nullptr);
  txtSetOverwriteMode(0);
  VIEWSTR v{};
  v.document = d;
  v.zoom = 1200;
  v.caretAllowed = 1;
  v.focus = 1;
  v.toolMode = 1;
  v.textValues[TXTV_INSERT_FORMAT] = -1;
  d->firstView = &v;
  v.currentPage = 0;
  v.design = v.block = -1;
  d->cellExtent[0] = 1200;
  d->cellExtent[1] = 2400;
  d->gridDistance = 5;
  viewResetTracking();
  txtFormatStoreFully(store, nullptr, 0);
  if (d->pages && d->pageCount > 0) {
    static const int32_t boxes[3][4] = {{100, 100, 300, 200}, {200, 150, 300, 300}, {600, 1000, 400, 400}};
    for (const auto& r : boxes) {
      OBJECTSTR* o = objAllocate(d, OBJ_RECTANGLE);
      if (!o) break;
      o->x = r[0];
      o->y = r[1];
      o->width = r[2];
      o->height = r[3];
      o->page = 0;
      o->design = -1;
      o->block = -1;
      o->next = d->pages[0].firstObject;
      if (o->next) o->next->previous = o;
      d->pages[0].firstObject = o;
    }
    // A line and a picture, so that drags move line ends and rotate.
    OBJECTSTR* line = objAllocate(d, OBJ_LINE);
    OBJECTSTR* picture = objAllocate(d, OBJ_PICTURE);
    const int32_t more[2][4] = {{700, 200, 400, 400}, {100, 1500, 400, 300}};
    OBJECTSTR* extra[2] = {line, picture};
    for (int32_t k = 0; k < 2; ++k) {
      OBJECTSTR* o = extra[k];
      if (!o) continue;
      o->x = more[k][0];
      o->y = more[k][1];
      o->width = more[k][2];
      o->height = more[k][3];
      o->page = 0;
      o->design = -1;
      o->block = -1;
      o->next = d->pages[0].firstObject;
      if (o->next) o->next->previous = o;
      d->pages[0].firstObject = o;
    }
  }
  txtActivateStore(store, &v);
  txtLocateEndInLine(store, &v, SELEND_CARET);
  v.selEnds[SELEND_ANCHOR] = v.selEnds[SELEND_CARET];
  std::string why;
  if (!objRunEventBytes(&v, data, size, &why)) {
    std::fprintf(stderr, "editscript: %s\n", why.c_str());
    std::abort();
  }
  gxClearUndo(nullptr);
  viewResetTracking();
  txtSetOverwriteMode(0);
  d->firstView = nullptr;
  txtFixtureFree(fx);
  return 0;
}
