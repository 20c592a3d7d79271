// The status strip's text and device points of a view turned into design
// units on a page.
#include <string>

#include "canvas/paint.h"
#include "windows/docservices.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"

namespace {

// The text last set. The control strips that show it are made by the
// frame; until one exists only the kept copy changes.
std::u16string& Kept() {
  static auto* text = new std::u16string();
  return *text;
}

}  // namespace

void win::SetStatusText(const char16_t* text) {
  const std::u16string t = text ? text : u"";
  if (t == Kept()) return;  // the same text is not set twice
  Kept() = t;
}

void win::SetStatusTextId(uint32_t id) {
  char16_t buffer[256] = {};
  gxLoadString(gxGetAppRes(), id, buffer, 256);
  SetStatusText(buffer);
}

const char16_t* win::StatusText() { return Kept().c_str(); }

int32_t win::DeviceToLogical(TEXTSTORESTR* store, VIEWSTR* view, int32_t page, int32_t* x, int32_t* y) {
  if (!view || !view->dc || !x || !y) return 0;
  if (!viewSetupPageDC(store, view, page, view->dc)) return 0;
  POINT p{*x, *y};
  if (!gxDPtoLP(view->dc, &p, 1)) return 0;
  *x = p.x;
  *y = p.y;
  return 1;
}
