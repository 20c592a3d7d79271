// The status strip's text and device points of a view turned into design
// units on a page.
#include <string>

#include "canvas/paint.h"
#include "windows/docservices.h"
#include "windows/viewui.h"
#include "doc/view.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "doc/document.h"
#include "gxmemman/format.h"

namespace {

// The text last sent to the status strip; none before the first and after
// a null text. The frame's current status strip shows it as its help text;
// without one only the kept copy changes. shownIn is the strip it was last
// sent to: a strip made current since has not been given it yet.
struct KeptText {
  bool set = false;
  std::u16string text;
  HWND shownIn{};
};
KeptText& Kept() {
  static auto* kept = new KeptText();
  return *kept;
}

// The page the status strip's page field shows and its value.
struct PageShown {
  int32_t page = 0, value = 0;
  const DOCUMENTSTR* document = nullptr;  // whose page it is
};
PageShown g_pageShown;

constexpr uint32_t kPageFormat = 2086;  // "Pg %d of %d"
constexpr int32_t kPageField = 21077;

}  // namespace

void win::SetPageStatus(DOCUMENTSTR* document, int32_t page, int32_t value, int32_t update) {
  char16_t format[81] = {};
  if (gxLoadString(gxGetAppRes(), kPageFormat, format, 81) > 0 && gxCheckFormat(format, "ii")) {
    const int32_t pages = document ? document->pageCount : 0;
    const std::u16string text = gxFormat(format, page, pages);
    gxSendCtlStrip(mnhCurStatusStrip, kPageField, GXCTL_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (update && IsWindow(mnhCurStatusStrip)) UpdateWindow(mnhCurStatusStrip);
  }
  g_pageShown.page = page;
  g_pageShown.value = value;
  g_pageShown.document = document;
}

void win::ShowPageStatusOf(DOCUMENTSTR* document) {
  if (!document) return;
  // The page last announced for this document, else its first.
  const bool kept = g_pageShown.document == document && g_pageShown.page > 0 &&
                    (document->pageCount <= 0 || g_pageShown.page <= document->pageCount);
  const int32_t page = kept ? g_pageShown.page : 1;
  win::SetPageStatus(document, page, kept ? g_pageShown.value : page, 0);
}

void win::LastPageStatus(int32_t* page, int32_t* value) {
  if (page) *page = g_pageShown.page;
  if (value) *value = g_pageShown.value;
}

int32_t win::SetStatusText(const char16_t* text) {
  KeptText& kept = Kept();
  if (!text) {
    if (!kept.set) return 0;
    kept = KeptText();
    win::ShowKeptStatusText();
    return 1;
  }
  // The same text is not sent twice to the same strip.
  if (kept.set && kept.text == text && kept.shownIn == mnhCurStatusStrip) return 0;
  kept.set = true;
  kept.text = text;
  win::ShowKeptStatusText();
  return 1;
}

void win::ShowKeptStatusText() {
  Kept().shownIn = mnhCurStatusStrip;
  gxSendCtlStrip(mnhCurStatusStrip, GX_STATUS_HELP_PART, GXCTL_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(Kept().text.c_str()));
}

void winPointerLeftView() {
  win::ShowKeptStatusText();
  gxPopupHide();
}

int32_t win::SetStatusTextId(uint32_t id) {
  char16_t buffer[257] = {};
  gxLoadString(gxGetAppRes(), id, buffer, 257);
  return SetStatusText(buffer);
}

const char16_t* win::StatusText() { return Kept().text.c_str(); }

int32_t win::DeviceToLogical(TEXTSTORESTR* store, VIEWSTR* view, int32_t page, int32_t* x, int32_t* y) {
  if (!view || !view->dc || !x || !y) return 0;
  if (!viewSetupPageDC(store, view, page, view->dc)) return 0;
  POINT p{*x, *y};
  if (!gxDPtoLP(view->dc, &p, 1)) return 0;
  *x = p.x;
  *y = p.y;
  return 1;
}
