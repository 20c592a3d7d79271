// Fuzz target: random editing sessions. A small story is laid out and a
// view edits it; the input is a list of two-byte events: keys (with Shift
// and Ctrl), typed characters, pastes of up to 64,000 units, undo, and
// layout to the end. After every event the store's invariants are checked;
// a broken one aborts the run as a finding.
#include <cstdio>
#include <cstdlib>
#include <string>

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
  txtFormatStoreFully(store, nullptr, 0);
  txtActivateStore(store, &v);
  txtLocateEndInLine(store, &v, SELEND_CARET);
  v.selEnds[SELEND_ANCHOR] = v.selEnds[SELEND_CARET];
  std::string why;
  if (!txtRunEventBytes(&v, data, size, &why)) {
    std::fprintf(stderr, "editscript: %s\n", why.c_str());
    std::abort();
  }
  gxClearUndo(nullptr);
  txtSetOverwriteMode(0);
  d->firstView = nullptr;
  txtFixtureFree(fx);
  return 0;
}
