// The hosted panel pages of the touch-up and effects tools: the browser
// control under the picture, the page's command set (the editor state),
// the page's "HighlightTool" call, its captions and its place.
#include <cstring>
#include <set>
#include <string>

#include "editor.h"
#include "gxwin/editorsupport.h"
#include "gxwin/frameui.h"

namespace pictool {

namespace {

// Serves two built-in HTML pages to a browser child window and answers their script calls on the
// editor object itself. A click in a page arrives as an index into the invoke table, sets the
// effect and repaints; a page that has loaded calls back so that the current effect can be marked
// in it. The browser window has to exist before a page can be chosen, translated, shown or placed,
// and those steps return early without it. Showing or hiding the page sets the bottom bar's
// height, from which the page's position is then worked out.
constexpr int32_t kBrowserId = 133;
constexpr int32_t kENotImpl = static_cast<int32_t>(0x80004001u);

// The standard id of IDispatch, which QueryInterface accepts beside IUnknown.
const GUID& DispatchId() {
  static const GUID id{0x00020400, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  return id;
}

// The position of a name matters: entry i takes string 300 + i, so "a1" at 7 takes 307 and "tua1"
// at 18 takes 318. Inserting a name shifts the strings of those after it and the Apply button's
// index 6 in TranslatePanelPage. The null ends the search loop.
constexpr const char* kElementIds[] = {
    "transCropOptions", "updateConstraint", "transDimensions", "transCropActions", "clearCrop", "recrop",
    "transApplyButton", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "transRedEyeSize", "transLarge", "transMedium",
    "transSmall", "tua1", "tua2", "tua3", "tua4", nullptr,
};

bool SameIgnoringCase(const std::u16string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    // The cast through unsigned char keeps a byte of 0x80 or more from being sign-extended into a
    // different char16_t. Only A to Z are folded, whatever the locale.
    char16_t x = a[i], y = static_cast<unsigned char>(b[i]);
    if (x >= u'A' && x <= u'Z') x = char16_t(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = char16_t(y - u'A' + u'a');
    if (x != y) return false;
  }
  // Both strings must end together, so "a1" does not match "a10".
  return i == a.size() && !b[i];
}

// The pages. Each lists its effect kinds; a choice asks the editor for
// the kind ("SetCurrentEffect"), and once loaded the page tells the editor
// ("InitializeEffects" / "InitializeTouchup"), which lights the kind in
// force through "HighlightTool".
constexpr const char kEffectsPage[] =
    "<html><head><script>\n"
    "function HighlightTool(kind) {\n"
    "  var ids = {3: 'a1', 7: 'a2', 8: 'a3', 11: 'a4', 10: 'a5', 5: 'a6', 9: 'a7'};\n"
    "  for (var k in ids) document.getElementById(ids[k]).className = (k == kind) ? 'on' : '';\n"
    "}\n"
    "function Pick(kind) { window.external.Invoke('SetCurrentEffect', String(kind)); }\n"
    "</script></head>\n"
    "<body width=\"476\" height=\"16\" onload=\"window.external.Invoke('InitializeEffects')\">"
    "<table id=\"effects\"><tr>"
    "<td><a id=\"a1\" href=\"#\" onclick=\"Pick(3)\">Colorize</a></td>"
    "<td><a id=\"a2\" href=\"#\" onclick=\"Pick(7)\">Emboss</a></td>"
    "<td><a id=\"a3\" href=\"#\" onclick=\"Pick(8)\">Mosaic</a></td>"
    "<td><a id=\"a4\" href=\"#\" onclick=\"Pick(11)\">Oilify</a></td>"
    "<td><a id=\"a5\" href=\"#\" onclick=\"Pick(10)\">Posterize</a></td>"
    "<td><a id=\"a6\" href=\"#\" onclick=\"Pick(5)\">Sepia</a></td>"
    "<td><a id=\"a7\" href=\"#\" onclick=\"Pick(9)\">Solarize</a></td>"
    "</tr></table></body></html>\n";

// Works like the effects page with its own kinds. A number in ids must be the one its link passes
// to Pick: Pick(16) selects the kind, and HighlightTool(16) then sets 'on' on tua2 and clears the
// other three.
constexpr const char kTouchupPage[] =
    "<html><head><script>\n"
    "function HighlightTool(kind) {\n"
    "  var ids = {1: 'tua1', 16: 'tua2', 13: 'tua3', 2: 'tua4'};\n"
    "  for (var k in ids) document.getElementById(ids[k]).className = (k == kind) ? 'on' : '';\n"
    "}\n"
    "function Pick(kind) { window.external.Invoke('SetCurrentEffect', String(kind)); }\n"
    "</script></head>\n"
    "<body width=\"380\" height=\"16\" onload=\"window.external.Invoke('InitializeTouchup')\">"
    "<table id=\"touchup\"><tr>"
    "<td><a id=\"tua1\" href=\"#\" onclick=\"Pick(1)\">Exposure</a></td>"
    "<td><a id=\"tua2\" href=\"#\" onclick=\"Pick(16)\">Brightness/Contrast</a></td>"
    "<td><a id=\"tua3\" href=\"#\" onclick=\"Pick(13)\">Contrast</a></td>"
    "<td><a id=\"tua4\" href=\"#\" onclick=\"Pick(2)\">Sharpness</a></td>"
    "</tr></table></body></html>\n";

}  // namespace

const char* const* PanelElementIds() { return kElementIds; }

void RegisterPanelPages() {
  // The length leaves out the literal's closing zero. Controls 22 and 23 are the same two that
  // RefreshPanelPage chooses between.
  gxWebSetThemePage(ThemeControl(22), kEffectsPage, sizeof kEffectsPage - 1);
  gxWebSetThemePage(ThemeControl(23), kTouchupPage, sizeof kTouchupPage - 1);
}

// ---- the command set ----

int32_t bcPictureEditor::QueryInterface(const GUID& id, void** out) {
  if (!gxSameGuid(id, gxIID_IUnknown()) && !gxSameGuid(id, DispatchId())) return kENotImpl;
  if (!out) return kENotImpl;
  *out = static_cast<GXWebBrowser_Invoke*>(this);
  // The caller receives a counted reference and has to give it back through Release.
  AddRef();
  return 0;
}

uint32_t bcPictureEditor::AddRef() { return static_cast<uint32_t>(++references_); }

uint32_t bcPictureEditor::Release() {
  // The old count is kept in a local because the object may already be deleted when the value is
  // returned.
  const int32_t before = references_.fetch_sub(1);
  if (before - 1 <= 0) delete this;
  return static_cast<uint32_t>(before);
}

const char16_t* const* bcPictureEditor::GetInvokeStrings() {
  // The order is tied to the switch in InvokeProc, which receives the position of the name and not
  // the name itself.
  static const char16_t* const names[] = {u"SetCurrentEffect", u"InitializeEffects", u"InitializeTouchup", nullptr};
  return names;
}

BOOL bcPictureEditor::InvokeProc(HWND, int32_t index, GXJsonString* argument, GXJsonString*, GXJsonString*) {
  switch (index) {
    case 0:
      // The page passes the kind as text, String(kind), and it is read back as an integer; a call
      // without an argument selects kind 0.
      SelectEffect(argument ? argument->GetInt() : 0);
      InvalidatePicture();
      if (IsWindow(window_)) InvalidateRect(window_, nullptr, 0);
      return 1;
    case 1:
    case 2:
      // Both pages' load calls end here, since the kind to mark comes from effect_ and not from
      // the page.
      HighlightTool();
      return 1;
    default:
      return 0;
  }
}

// ---- the page ----

void bcPictureEditor::CreatePanelBrowser() {
  // A second call keeps the existing browser, so calling this again is harmless.
  if (browser_ || !IsWindow(window_)) return;
  gxRegisterWebBrowserClass();
  const RECT none{0, 0, 0, 0};
  // Created with an empty rectangle; PlacePanelPage gives it its size and position later.
  browser_ = gxCreateWindow(u"BCWebBrowserClass", u"TEST", 0x50000006, &none, window_, kBrowserId, Instance(),
                            nullptr);
  if (!browser_) return;
  gxThemeInheret(browser_, window_, 0);
  // The pointer is converted to the interface before it becomes an LPARAM, because the receiver
  // gets a bare number and could not adjust it from the full object's address.
  SendMessage(browser_, GXWB_SETINVOKE, 0, reinterpret_cast<LPARAM>(static_cast<GXWebBrowser_Invoke*>(this)));
}

int32_t bcPictureEditor::HighlightTool() {
  // Until the page has a script there is nothing to call and the result is 0; the page's own load
  // call brings the highlight later.
  if (!IsWindow(browser_) || !SendMessage(browser_, GXWB_GETSCRIPT, 0, 0)) return 0;
  // The kind goes over as a 16-bit integer.
  return gxWebCallFunctionInt(browser_, "HighlightTool", static_cast<int16_t>(effect_ & 0xFFFF)) ? 1 : 0;
}

void bcPictureEditor::RefreshPanelPage() {
  if (!IsWindow(browser_)) return;
  const intptr_t page = ThemeControl(tool_ == kToolTouchUp ? 23 : 22);
  // Tools other than these two leave the browser's page as it is, although page has been worked
  // out for them too.
  if (tool_ == kToolTouchUp || tool_ == kToolEffects) {
    SendMessage(browser_, GXWB_SETTHEME, 0, page);
    TranslatePanelPage(browser_);
  }
}

void bcPictureEditor::ShowPanelPage(bool show) {
  if (!IsWindow(browser_)) return;
  ShowWindow(browser_, show ? SW_SHOW : SW_HIDE);
  // With a page height of 16 the bar becomes 66 pixels when shown and 40 when hidden. The parent
  // is repainted only if the height really changes.
  const int32_t height = show ? panelPageHeight_ + 50 : 40;
  if (height != bottomBar_) {
    bottomBar_ = height;
    if (HWND parent = GetParent(window_)) InvalidateRect(parent, nullptr, 0);
  }
}

void bcPictureEditor::PlacePanelPage() {
  if (mode_ != kModePanel || !IsWindow(browser_)) return;
  RECT client{};
  GetClientRect(window_, &client);
  int32_t width = static_cast<int32_t>(SendMessage(browser_, GXWB_PAGEWIDTH, 0, 0));
  // A page that reports no width gets the whole client width.
  if (width < 1) width = client.right - client.left;
  // Centred across the client: a 476 pixel page in an 800 pixel client starts at 162. The top lies
  // 9 pixels below the bar's upper edge, so bottomBar_ has to be up to date first. The move does
  // not repaint; OnPanelPageNotify invalidates the window after it.
  MoveWindow(browser_, (client.right - client.left - width) / 2, client.bottom - bottomBar_ + 9, width,
             panelPageHeight_, 0);
}

void bcPictureEditor::TranslatePanelPage(HWND page) {
  GXHTMLDOCUMENT* document = nullptr;
  // Without a document nothing is translated; notification 105 gives the page another chance.
  if (!gxGetHTMLDocument(page, &document)) return;
  // Every element whose id the table names gets its string (300 onwards,
  // at most 128 characters); the Apply button its button text.
  const GXHTMLIDPROC translate = [](GXHTMLDOCUMENT* d, const char16_t* id, void*) -> BOOL {
    for (int32_t i = 0; kElementIds[i]; ++i) {
      if (!SameIgnoringCase(id, kElementIds[i])) continue;
      std::u16string text = String(static_cast<uint32_t>(300 + i));
      if (text.size() > 128) text.resize(128);
      if (i == 6) gxHTMLSetButtonText(d, id, text.c_str());
      else gxHTMLSetElementText(d, id, text.c_str());
      break;
    }
    return 1;
  };
  gxHTMLEnumElementIDs(document, translate, nullptr);
  gxReleaseHTMLDocument(document);
}

void bcPictureEditor::OnPanelPageNotify(int32_t code) {
  // These three codes place the page afresh, so that a changed page width is taken up, while 105
  // only renews the texts.
  if (code >= 101 && code <= 103) {
    PlacePanelPage();
    if (IsWindow(window_)) InvalidateRect(window_, nullptr, 0);
  } else if (code == 105 && IsWindow(browser_)) {
    TranslatePanelPage(browser_);
  }
}

}  // namespace pictool
