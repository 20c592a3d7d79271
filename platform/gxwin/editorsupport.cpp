// Small calls of the window library for the picture editor: the program
// folder, the paint bracket, the theme's colours, the list-item free
// function and the texts of a hosted page's elements.
#include "gxwin/editorsupport.h"

#include <set>
#include <string>
#include <vector>

#include "gxmemman/pool.h"
#include "gxwin/webbrowser.h"
#include "internal.h"

namespace {

// The default theme's colours by id (0x00BBGGRR).
struct ThemeColour {
  int32_t id;
  COLORREF colour;
};
constexpr ThemeColour kThemeColours[] = {
    {GX_THEMECOLOR_PANEL, 0xC0C0C0},
};

// The element with the id that the document's page holds, and whether it
// is an INPUT or a BUTTON element.
struct Found {
  GXWEBNODE* node = nullptr;
  bool input = false, button = false;
};

Found FindElement(GXHTMLDOCUMENT* document, const char16_t* id) {
  Found f;
  const HWND browser = gxw::DocumentBrowser(document);
  if (!browser || !id || !id[0]) return f;
  if (!gxFindHTMLElement(document, id, &f.node) || !f.node) return Found{};
  for (GXWEBNODE* n : gxWebElements(browser, "input"))
    if (n == f.node) f.input = true;
  for (GXWEBNODE* n : gxWebElements(browser, "button"))
    if (n == f.node) f.button = true;
  return f;
}

}  // namespace

int32_t gxGetProgPath(char16_t* buffer, int32_t size) {
  if (!buffer || size < 1) return 0;
  buffer[0] = 0;
  const char16_t* folder = gxProgPath();
  const std::u16string_view text(folder ? folder : u"");
  if (text.empty() || text.size() >= static_cast<size_t>(size)) return 0;
  return gxw::CopyOut(text, buffer, size);
}

HDC gxBeginPaint(HWND window, PAINTSTRUCT* paint) {
  if (!paint) return nullptr;
  *paint = PAINTSTRUCT{};
  if (!IsWindow(window)) return nullptr;
  return BeginPaint(window, paint);
}

COLORREF gxThemeGetSysColor(HWND, int32_t index) { return gxGetSysColor(index); }

COLORREF gxThemeGetColorEx(HWND, intptr_t, int32_t, int32_t id) {
  for (const ThemeColour& c : kThemeColours)
    if (c.id == id) return c.colour;
  return GX_THEME_NO_COLOR;
}

void gxPicToolFreeListItem(void* item) { vmFree(item); }

int32_t gxHTMLEnumElementIDs(GXHTMLDOCUMENT* document, GXHTMLIDPROC proc, void* user) {
  const HWND browser = gxw::DocumentBrowser(document);
  if (!browser || !proc) return -1;
  // The ids are taken first: proc may change the page's elements.
  std::vector<std::u16string> ids;
  for (GXWEBNODE* node : gxWebElements(browser, "*")) {
    std::u16string id;
    if (gxWebGetAttribute(node, "id", &id) && !id.empty()) ids.push_back(std::move(id));
  }
  int32_t handed = 0;
  for (const std::u16string& id : ids) {
    if (!gxw::DocumentBrowser(document)) break;  // proc moved the control to another page
    ++handed;
    if (!proc(document, id.c_str(), user)) break;
  }
  return handed;
}

BOOL gxHTMLSetElementText(GXHTMLDOCUMENT* document, const char16_t* id, const char16_t* text) {
  const Found f = FindElement(document, id);
  return f.node ? gxWebSetText(f.node, text ? text : u"") : 0;
}

BOOL gxHTMLSetButtonText(GXHTMLDOCUMENT* document, const char16_t* id, const char16_t* text) {
  const Found f = FindElement(document, id);
  if (f.input) return gxWebSetAttribute(f.node, "value", text ? text : u"");
  if (f.button) return gxWebSetText(f.node, text ? text : u"");
  return 0;
}
