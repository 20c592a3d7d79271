// The browser control: pages held as libxml2 HTML trees, drawn by the
// control's own page view (text, headings, lists and links in the UI
// face), script functions recorded, and page requests run through the
// command sets.
#include "gxwin/webbrowser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "gxwin/controlpaint.h"
#include "gxwin/dlgitems.h"
#include "gxwin/gdi.h"
#include "internal.h"
#include "kvos/utf.h"

// Keeps one Page per browser window, found by window id, and turns page text into a libxml2 tree
// that is drawn, searched and changed in place. Text from memory, a file or a theme passes
// ReadPage, which may refuse it; ShowPage then owns the tree and frees the one before. Painting,
// link listing and clicks lay the page out anew through LayoutPage, so they agree on where words
// stand. Node handles are bare pointers that end with their tree, while document handles carry a
// page count that shows when they are stale. Page requests go to the control's command set, then
// the program's.
struct GXWEBNODE;

namespace {

constexpr char16_t kClassName[] = u"BCWebBrowserClass";

// One control's page state. doc is owned here and freed by ShowPage or Forget; commands holds a
// reference, released when the set is replaced or the control goes. ShowPage leaves calls and
// commands alone, so both outlast a page change.
struct Page {
  xmlDocPtr doc = nullptr;
  std::u16string clicked;  // the id of the link clicked last
  uint64_t shown = 0;  // which page this is: counts the pages shown
  GXWebBrowser_Invoke* commands = nullptr;
  std::vector<std::string> functions;  // declared by the page's scripts
  std::vector<std::string> calls;
};

// Controls belong to the user-interface thread; the table is only guarded
// so that a stray call from elsewhere cannot tear it.
std::mutex g_lock;
std::map<uint32_t, Page>* g_pages = nullptr;
// A theme control's page: its text, and the tree read from it the first
// time a control is handed the theme. Every control gets its own copy of
// the tree (pages write their states into it), so the text is parsed once
// however many controls show it.
struct ThemePage {
  std::string html;
  bool read = false;
  xmlDocPtr doc = nullptr;  // null after a read: the text was refused
  std::vector<std::string> functions;
};
std::map<intptr_t, ThemePage>* g_themePages = nullptr;
GXWebBrowser_Invoke* g_programCommands = nullptr;
// Pages shown by every control so far: a document handle names its page
// by this count, never by an address that a later page could reuse.
uint64_t g_pagesShown = 0;
int32_t g_hostingUsers = 0;

// Takes no lock, so callers may hold g_lock, which must not be locked twice. The pointer stays
// good while other controls come and go, since std::map does not move its entries, but ends when
// Forget erases this one.
Page* PageOf(HWND w) {
  if (!g_pages || !IsWindow(w)) return nullptr;
  auto it = g_pages->find(w.id);
  return it == g_pages->end() ? nullptr : &it->second;
}

// The handle is the node pointer itself under an opaque type; nothing is allocated or counted, so
// it must not be used after its node is freed.
xmlNodePtr Node(GXWEBNODE* n) { return reinterpret_cast<xmlNodePtr>(n); }
GXWEBNODE* Handle(xmlNodePtr n) { return reinterpret_cast<GXWEBNODE*>(n); }

bool SameAscii(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a + 32) : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b + 32) : *b;
    if (x != y) return false;
    if (!x) return true;
  }
}

// Walks the tree without recursion; false when it nests deeper than the
// limit.
bool DepthWithin(xmlNodePtr root, uint32_t limit) {
  // The root counts as 0, so a limit of 2 accepts html, body, div but refuses a text inside that
  // div. Climbing stops at the root, whose siblings are not visited.
  uint32_t depth = 0;
  xmlNodePtr n = root;
  for (;;) {
    if (n->children) {
      n = n->children;
      if (++depth > limit) return false;
      continue;
    }
    while (n != root && !n->next) {
      n = n->parent;
      --depth;
    }
    if (n == root) return true;
    n = n->next;
  }
}

// Visits elements in document order, parents before children, by following the tree's own links,
// so depth costs no stack. A null root visits nothing. The callback must not free or unlink the
// node it is given, since the walk goes on from it.
template <typename F>
void ForEachElement(xmlNodePtr root, F&& f) {
  xmlNodePtr n = root;
  while (n) {
    if (n->type == XML_ELEMENT_NODE) f(n);
    if (n->children) {
      n = n->children;
      continue;
    }
    while (n && n != root && !n->next) n = n->parent;
    if (!n || n == root) return;
    n = n->next;
  }
}

// The names of "function name(" in the page's scripts.
std::vector<std::string> ScriptFunctions(xmlDocPtr doc) {
  // Scans the script text for the keyword, at least one blank, a name of letters, digits and
  // underscores, and an opening bracket right after it: "function refresh(a)" gives refresh, while
  // "function(" and "function show (" give nothing. RecordCall later accepts just these names.
  std::vector<std::string> names;
  ForEachElement(xmlDocGetRootElement(doc), [&](xmlNodePtr e) {
    if (!SameAscii(reinterpret_cast<const char*>(e->name), "script")) return;
    xmlChar* text = xmlNodeGetContent(e);
    if (!text) return;
    std::string s = reinterpret_cast<const char*>(text);
    xmlFree(text);
    size_t at = 0;
    while ((at = s.find("function", at)) != std::string::npos) {
      size_t p = at + 8;
      at = p;
      if (p >= s.size() || (s[p] != ' ' && s[p] != '\t')) continue;
      while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) ++p;
      size_t start = p;
      while (p < s.size() && (isalnum(static_cast<unsigned char>(s[p])) || s[p] == '_')) ++p;
      if (p > start && p < s.size() && s[p] == '(') names.push_back(s.substr(start, p - start));
    }
  });
  return names;
}

// Posted, not sent: the parent handles the code after the caller has finished, so it finds the
// page or the clicked link already in place. The control's id goes in the low word and the code in
// the high word.
void Notify(HWND browser, uint16_t code) {
  HWND parent = GetParent(browser);
  if (!IsWindow(parent)) return;
  PostMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(gxGetWindowId(browser)), code),
              static_cast<LPARAM>(browser.id));
}

// The tree of a page text, or null when the text is refused: too long, not
// HTML, nested deeper than the limit, or reported malformed by the parser.
xmlDocPtr ReadPage(const char* html, size_t length) {
  if (!html || length == 0 || length > GXWB_MAX_PAGE_BYTES) return nullptr;
  if (std::memchr(html, 0, length)) return nullptr;
  htmlParserCtxtPtr ctxt = htmlNewParserCtxt();
  if (!ctxt) return nullptr;
  // HTML_PARSE_NONET keeps the parser off the network, and the other two options keep its messages
  // quiet. Errors still clear wellFormed, which must be read before the context is freed; the tree
  // is separate and outlives the context.
  xmlDocPtr doc = htmlCtxtReadMemory(ctxt, html, static_cast<int>(length), nullptr, "UTF-8",
                                     HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  const bool wellFormed = ctxt->wellFormed != 0;
  htmlFreeParserCtxt(ctxt);
  if (!doc) return nullptr;
  xmlNodePtr root = xmlDocGetRootElement(doc);
  if (!wellFormed || !root || !SameAscii(reinterpret_cast<const char*>(root->name), "html") ||
      !DepthWithin(root, GXWB_MAX_DEPTH)) {
    xmlFreeDoc(doc);
    return nullptr;
  }
  return doc;
}

// The control takes the tree as its page, as a completed navigation does.
void ShowPage(HWND browser, xmlDocPtr doc, std::vector<std::string> functions) {
  // Takes over doc whatever happens: without a page entry it is freed at once. Handles into the
  // old tree end here. The new count makes document handles from the earlier page stale, and the
  // clicked id is cleared because it named a link of that page.
  Page* p = PageOf(browser);
  if (!p) {
    xmlFreeDoc(doc);
    return;
  }
  Notify(browser, GXWB_BEGIN);
  if (p->doc) xmlFreeDoc(p->doc);
  p->doc = doc;
  p->shown = ++g_pagesShown;
  p->functions = std::move(functions);
  p->clicked.clear();
  InvalidateRect(browser, nullptr, 0);
  Notify(browser, GXWB_COMPLETE);
}

bool ReadPageFile(const std::u16string& address, std::string* out) {
  std::u16string path = address;
  if (path.rfind(u"file://", 0) == 0) path = path.substr(7);
  // Only absolute local files: no other scheme is fetched.
  if (path.empty() || path[0] != u'/') return false;
  // O_NONBLOCK keeps the open from waiting on a pipe with no writer; the S_ISREG test then turns
  // away what is not a regular file. The size is checked before memory is set aside for it.
  int fd = ::open(kvos::ToUtf8(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
            static_cast<uint64_t>(st.st_size) <= GXWB_MAX_PAGE_BYTES;
  if (ok) {
    out->resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // Reads on until the size seen by fstat is filled, since read may return less. An early end or
    // an error fails the whole load, so a half-read page is not shown.
    while (ok && got < out->size()) {
      ssize_t n = ::read(fd, out->data() + got, out->size() - got);
      if (n <= 0) ok = false;
      else got += static_cast<size_t>(n);
    }
  }
  ::close(fd);
  return ok;
}

// Reads a number from an attribute of the body and holds it within 0 to 16384. strtol stops at the
// first non-digit, so "600px" gives 600 and "auto" gives 0; a missing page, body or attribute
// gives 0 as well.
int32_t PageSize(Page* p, const char* name) {
  if (!p || !p->doc) return 0;
  int32_t value = 0;
  ForEachElement(xmlDocGetRootElement(p->doc), [&](xmlNodePtr e) {
    if (value || !SameAscii(reinterpret_cast<const char*>(e->name), "body")) return;
    xmlChar* v = xmlGetProp(e, reinterpret_cast<const xmlChar*>(name));
    if (!v) return;
    long n = std::strtol(reinterpret_cast<const char*>(v), nullptr, 10);
    xmlFree(v);
    value = n < 0 ? 0 : n > 16384 ? 16384 : static_cast<int32_t>(n);
  });
  return value;
}

// The entry is erased under the lock, but its command set is released after the lock is dropped:
// Release may run outside code that comes back into these functions and would block on the same
// mutex.
void Forget(HWND w) {
  GXWebBrowser_Invoke* commands = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    Page* p = PageOf(w);
    if (!p) return;
    if (p->doc) xmlFreeDoc(p->doc);
    commands = p->commands;
    g_pages->erase(w.id);
  }
  if (commands) commands->Release();
}


// ---------------------------------------------------------------------------
// The page view: the body laid out in the control's width and drawn.

constexpr int32_t kMargin = 8, kListIndent = 14, kLineGap = 3;
constexpr COLORREF kLinkColour = 0x00CC3300;  // 0x00BBGGRR: a strong blue

enum class Ink { Text, Link, Disabled };

struct Run {
  RECT rect;
  std::u16string text;
  int32_t font;  // 0 the body's, 1-3 the headings'
  Ink ink;
  xmlNodePtr link;  // the "a" element the run belongs to, or null
};

bool HasClassWord(xmlNodePtr e, const char* word) {
  xmlChar* v = xmlGetProp(e, reinterpret_cast<const xmlChar*>("class"));
  if (!v) return false;
  std::string text = reinterpret_cast<const char*>(v);
  xmlFree(v);
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  size_t from = 0;
  while (from <= text.size()) {
    size_t end = text.find(' ', from);
    if (end == std::string::npos) end = text.size();
    if (text.compare(from, end - from, word) == 0 && std::strlen(word) == end - from) return true;
    from = end + 1;
  }
  return false;
}

bool IsTag(xmlNodePtr e, const char* tag) { return SameAscii(reinterpret_cast<const char*>(e->name), tag); }

bool IsBlock(xmlNodePtr e) {
  for (const char* t : {"div", "p", "ul", "ol", "li", "h1", "h2", "h3", "h4", "h5", "h6", "table", "tr", "form",
                        "center", "body"})
    if (IsTag(e, t)) return true;
  return false;
}

// Owns the body font and three heading fonts. The destructor deletes them, so the DC must have
// another font selected by then.
struct Fonts {
  HFONT font[4] = {};
  ~Fonts() {
    for (HFONT f : font)
      if (f) gxDeleteFont(f);
  }
};

// The body's font is the UI font; a heading's the same face in bold, larger.
void MakeFonts(HDC dc, Fonts* fonts) {
  fonts->font[0] = gxCreateUIFont(dc);
  GXFONTSPEC spec{};
  if (!fonts->font[0] || !gxGetFontSpec(fonts->font[0], &spec)) return;
  const uint16_t heights[] = {0, 16, 14, 13};
  for (int32_t i = 1; i < 4; ++i) {
    GXFONTSPEC h = spec;
    h.height = heights[i];
    h.style = static_cast<uint16_t>((h.style & ~uint16_t{GX_FS_WEIGHT}) | 7);
    fonts->font[i] = gxCreateFont(dc, &h);
  }
}

// The layout cursor: x and y are where the next word may start, left is the current indent and
// right the wrap limit. space remembers a blank seen but not yet placed, across calls, so words in
// neighbouring elements keep their gap. LayoutPage fills dc, fonts and right by position, so those
// three stay first.
struct Flow {
  HDC dc;
  Fonts* fonts;
  int32_t right;
  int32_t left = kMargin, x = kMargin, y = kMargin, lineHeight = 0;
  bool space = false;
  std::vector<Run>* runs;

  int32_t Height(int32_t font) {
    GXTEXTMETRIC m{};
    if (fonts->font[font]) gxSelectFont(dc, fonts->font[font]);
    gxGetTextMetric(dc, &m);
    return m.height;
  }
  void Break() {
    // Moves down when the line has a word or x is past left, by the taller of its words and the
    // body font. A second break straight after at the same left does nothing, so a div that opens
    // straight into a p moves down once.
    if (x > left || lineHeight) y += std::max(lineHeight, Height(0)) + kLineGap;
    x = left;
    lineHeight = 0;
    space = false;
  }
  void Word(const std::u16string& word, int32_t font, Ink ink, xmlNodePtr link) {
    HFONT f = fonts->font[font] ? fonts->font[font] : fonts->font[0];
    if (!f) return;
    gxSelectFont(dc, f);
    SIZE size{}, blank{};
    gxGetTextExtent(dc, word.c_str(), static_cast<int32_t>(word.size()), &size);
    gxGetTextExtent(dc, u" ", 1, &blank);
    // The pending blank counts only behind something on the same line. With x at 180, a 4 pixel
    // blank, a 30 pixel word and right at 192, the word would end at 214, so it starts a new line
    // at left without the blank. A word wider than the whole line stays uncut.
    int32_t at = x + (space && x > left ? blank.cx : 0);
    if (at + size.cx > right && x > left) {
      Break();
      at = x;
    }
    runs->push_back(Run{RECT{at, y, at + size.cx, y + size.cy}, word, font, ink, link});
    x = at + size.cx;
    lineHeight = std::max<int32_t>(lineHeight, size.cy);
    space = false;
  }
  void Text(const std::u16string& text, int32_t font, Ink ink, xmlNodePtr link) {
    // A run of blanks or line ends counts as one, and one at the end is kept in space for the next
    // call. Without it, the next element's first word joins this one directly.
    std::u16string word;
    for (char16_t c : text) {
      if (c == u' ' || c == u'\n' || c == u'\t' || c == u'\r') {
        if (!word.empty()) Word(word, font, ink, link);
        word.clear();
        space = true;
      } else {
        word.push_back(c);
      }
    }
    if (!word.empty()) Word(word, font, ink, link);
  }
};

// Font, ink and link are handed down by value, so their changes end with the element that made
// them. The recursion goes as deep as the page nests, which ReadPage held to GXWB_MAX_DEPTH.
void FlowElement(Flow& flow, xmlNodePtr e, int32_t font, Ink ink, xmlNodePtr link, int32_t level) {
  for (xmlNodePtr n = e->children; n; n = n->next) {
    if (n->type == XML_TEXT_NODE) {
      if (n->content) flow.Text(kvos::ToUtf16(reinterpret_cast<const char*>(n->content)), font, ink, link);
      continue;
    }
    if (n->type != XML_ELEMENT_NODE) continue;
    // What the page hides, and what is not shown as text, is left out.
    if (HasClassWord(n, "hidden") || IsTag(n, "script") || IsTag(n, "style") || IsTag(n, "head") ||
        IsTag(n, "title") || IsTag(n, "img") || IsTag(n, "input") || IsTag(n, "select"))
      continue;
    if (IsTag(n, "br")) {
      flow.Break();
      continue;
    }
    int32_t f = font;
    Ink k = ink;
    xmlNodePtr l = link;
    if (IsTag(n, "h1")) f = 1;
    else if (IsTag(n, "h2")) f = 2;
    else if (IsTag(n, "h3")) f = 3;
    if (IsTag(n, "a")) {
      // A link without an address or marked disabled takes no click.
      xmlChar* href = xmlGetProp(n, reinterpret_cast<const xmlChar*>("href"));
      const bool enabled = href && !HasClassWord(n, "disabled");
      if (href) xmlFree(href);
      k = enabled ? Ink::Link : Ink::Disabled;
      // A disabled link keeps its link pointer, so Links still lists it, marked as taking no
      // click, while Click passes it over.
      l = n;
    }
    const bool block = IsBlock(n);
    const bool list = IsTag(n, "ul") || IsTag(n, "ol");
    if (block) flow.Break();
    const int32_t left = flow.left;
    // Each list level moves left in by kListIndent: 8 becomes 22, and a list inside that one 36.
    if (list) flow.left = flow.x = std::min(flow.right, flow.left + kListIndent);
    if (IsTag(n, "li")) {
      flow.Word(u"\u2022", f, Ink::Text, nullptr);
      flow.space = true;
    }
    FlowElement(flow, n, f, k, l, level + 1);
    if (list) flow.left = left;
    if (block) flow.Break();
  }
}

// The page laid out in the control's present width (nothing without a
// page).
std::vector<Run> LayoutPage(HWND w, HDC dc, Fonts* fonts) {
  std::vector<Run> runs;
  Page* p = PageOf(w);
  if (!p || !p->doc) return runs;
  xmlNodePtr body = nullptr;
  ForEachElement(xmlDocGetRootElement(p->doc), [&](xmlNodePtr e) {
    if (!body && IsTag(e, "body")) body = e;
  });
  if (!body) return runs;
  RECT c{};
  GetClientRect(w, &c);
  Flow flow{dc, fonts, std::max<int32_t>(kMargin + 1, c.right - kMargin)};
  flow.runs = &runs;
  FlowElement(flow, body, 0, Ink::Text, nullptr, 0);
  return runs;
}

std::u16string LinkId(xmlNodePtr link) {
  std::u16string id;
  if (!link) return id;
  if (xmlChar* v = xmlGetProp(link, reinterpret_cast<const xmlChar*>("id"))) {
    id = kvos::ToUtf16(reinterpret_cast<const char*>(v));
    xmlFree(v);
  }
  return id;
}

void PaintPage(HWND w) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(w, &ps);
  if (!dc) return;
  RECT c{};
  GetClientRect(w, &c);
  if (HBRUSH back = gxCreateSolidBrush(gxGetSysColor(GX_COLOR_WINDOW))) {
    gxFillRect(dc, &c, back);
    gxDeleteBrush(back);
  }
  Fonts fonts;
  MakeFonts(dc, &fonts);
  const std::vector<Run> runs = LayoutPage(w, dc, &fonts);
  const int32_t align = gxSetTextAlign(dc, 0);
  const Run* before = nullptr;
  for (const Run& r : runs) {
    const Run* previous = before;
    before = &r;
    HFONT f = fonts.font[r.font] ? fonts.font[r.font] : fonts.font[0];
    if (!f) continue;
    gxSelectFont(dc, f);
    const COLORREF ink = r.ink == Ink::Link       ? kLinkColour
                         : r.ink == Ink::Disabled ? gxGetSysColor(GX_COLOR_GRAYTEXT)
                                                  : gxGetSysColor(GX_COLOR_WINDOWTEXT);
    gxSetTextColor(dc, ink);
    gxExtTextOut(dc, r.rect.left, r.rect.top, 0, nullptr, r.text.c_str(), static_cast<int32_t>(r.text.size()),
                 nullptr);
    if (r.ink == Ink::Link) {
      // Links are underlined one pixel below their baseline, the spaces
      // between their words on a line too.
      GXTEXTMETRIC m{};
      gxGetTextMetric(dc, &m);
      // Same link and same top means the same line, so the underline starts at the last word's
      // right edge and covers the blank. After a wrap the tops differ, and it starts at the word
      // itself.
      const bool joined = previous && previous->link == r.link && previous->rect.top == r.rect.top;
      const int32_t from = joined ? previous->rect.right : r.rect.left;
      const RECT line{from, r.rect.top + m.ascent + 1, r.rect.right, r.rect.top + m.ascent + 2};
      if (HBRUSH b = gxCreateSolidBrush(ink)) {
        gxFillRect(dc, &line, b);
        gxDeleteBrush(b);
      }
    }
  }
  gxSetTextAlign(dc, align);
  // Fonts deletes its fonts when it goes out of scope, so a stock font is selected first.
  gxSelectFont(dc, gxGetStockFont(32));
  EndPaint(w, &ps);
}

// The page's links as laid out now: each link's id, the rectangle round
// its words and whether it takes a click.
std::vector<GXWEBLINK> Links(HWND w) {
  std::vector<GXWEBLINK> out;
  HDC dc = gxGetDC(w);
  if (!dc) return out;
  {
    Fonts fonts;
    MakeFonts(dc, &fonts);
    std::vector<xmlNodePtr> order;
    for (const Run& r : LayoutPage(w, dc, &fonts)) {
      if (!r.link) continue;
      auto it = std::find(order.begin(), order.end(), r.link);
      if (it == order.end()) {
        order.push_back(r.link);
        out.push_back(GXWEBLINK{LinkId(r.link), r.rect, r.ink == Ink::Link ? 1 : 0});
      } else {
        // The rectangle grows with further words. For a link wrapped over two lines it can also
        // cover text beside it; Click tests the single words instead.
        RECT& u = out[static_cast<size_t>(it - order.begin())].rect;
        u = RECT{std::min(u.left, r.rect.left), std::min(u.top, r.rect.top), std::max(u.right, r.rect.right),
                 std::max(u.bottom, r.rect.bottom)};
      }
    }
    gxSelectFont(dc, gxGetStockFont(32));
  }
  gxReleaseDC(w, dc);
  return out;
}

// A click on a word of a link that takes clicks: the parent is told, and
// the link's id kept for it to ask.
void Click(HWND w, int32_t x, int32_t y) {
  // Lays the page out again and tests it word by word, so the blanks between a link's words take
  // no click. The right and bottom edges count as outside.
  Page* p = PageOf(w);
  if (!p) return;
  HDC dc = gxGetDC(w);
  if (!dc) return;
  xmlNodePtr hit = nullptr;
  {
    Fonts fonts;
    MakeFonts(dc, &fonts);
    for (const Run& r : LayoutPage(w, dc, &fonts))
      if (r.ink == Ink::Link && x >= r.rect.left && x < r.rect.right && y >= r.rect.top && y < r.rect.bottom)
        hit = r.link;
    gxSelectFont(dc, gxGetStockFont(32));
  }
  gxReleaseDC(w, dc);
  if (!hit) return;
  // Stored before the parent is told, since it asks with gxWebClickedLink. A link without an id
  // still notifies, with an empty id.
  p->clicked = LinkId(hit);
  Notify(w, GXWB_LINKCLICKED);
}

LRESULT BrowserProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      std::lock_guard<std::mutex> hold(g_lock);
      if (!g_pages) g_pages = new std::map<uint32_t, Page>();
      (*g_pages)[w.id] = Page{};
      return 0;
    }
    case WM_DESTROY:
      Forget(w);
      return 0;
    case WM_PAINT:
      PaintPage(w);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the page's paint fills the control
    case WM_SIZE:
      InvalidateRect(w, nullptr, 0);
      return 0;
    case WM_LBUTTONDOWN:
      Click(w, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
      return 0;
    case GXWB_NAVIGATE: {
      const char16_t* address = reinterpret_cast<const char16_t*>(lParam);
      std::string html;
      if (!address || !ReadPageFile(address, &html)) return 0;
      return gxWebLoadPage(w, html.data(), html.size());
    }
    case GXWB_GETBROWSER:
      return PageOf(w) ? static_cast<LRESULT>(w.id) : 0;
    case GXWB_SETINVOKE: {
      GXWebBrowser_Invoke* set = reinterpret_cast<GXWebBrowser_Invoke*>(lParam);
      GXWebBrowser_Invoke* old = nullptr;
      Page* p = PageOf(w);
      if (!p) return 0;
      // The new set gains its reference before the old one loses its own, so handing in the set
      // already held does not destroy it. Null just takes the set away.
      if (set) set->AddRef();
      old = p->commands;
      p->commands = set;
      if (old) old->Release();
      return 1;
    }
    case GXWB_GETSCRIPT: {
      Page* p = PageOf(w);
      return p && !p->functions.empty() ? static_cast<LRESULT>(w.id) : 0;
    }
    case GXWB_PAGEHEIGHT:
      return PageSize(PageOf(w), "height");
    case GXWB_PAGEWIDTH:
      return PageSize(PageOf(w), "width");
    case GXWB_SETTHEME: {
      if (!PageOf(w)) return 0;
      xmlDocPtr doc = nullptr;
      std::vector<std::string> functions;
      {
        std::lock_guard<std::mutex> hold(g_lock);
        if (!g_themePages) return 0;
        auto it = g_themePages->find(static_cast<intptr_t>(lParam));
        if (it == g_themePages->end()) return 0;
        ThemePage& theme = it->second;
        if (!theme.read) {
          // Set before the parse, so refused text is not parsed again for the next control.
          theme.read = true;
          theme.doc = ReadPage(theme.html.data(), theme.html.size());
          if (theme.doc) theme.functions = ScriptFunctions(theme.doc);
        }
        if (!theme.doc) return 0;
        // Copied under the lock, because gxWebSetThemePage or gxWebBrowserCleanup may free the
        // original once it is dropped.
        doc = xmlCopyDoc(theme.doc, 1);
        functions = theme.functions;
      }
      if (!doc) return 0;
      ShowPage(w, doc, std::move(functions));
      return 1;
    }
    default:
      (void)wParam;
      return DefWindowProc(w, message, wParam, lParam);
  }
}

std::string JsonQuote(const std::u16string& s) {
  std::string u = kvos::ToUtf8(s), out = "\"";
  for (unsigned char c : u) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char b[8];
      std::snprintf(b, sizeof b, "\\u%04x", c);
      out += b;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// ---------------------------------------------------------------------------
// The request reader: a JSON array of one to three strings.

struct Reader {
  const char* p;
  const char* end;
  void Blanks() {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
  }
  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  bool Hex4(uint32_t* v) {
    if (end - p < 4) return false;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) {
      int h = Hex(p[i]);
      if (h < 0) return false;
      n = n * 16 + static_cast<uint32_t>(h);
    }
    p += 4;
    *v = n;
    return true;
  }
  // A string into UTF-16; false past the character limit or on a bad
  // escape, control character or broken UTF-8.
  bool String(std::u16string* out, size_t limit) {
    if (p >= end || *p != '"') return false;
    ++p;
    // Built as UTF-8 first, so plain bytes and decoded escapes land in one buffer, and one
    // IsScalarUtf8 check covers both before the conversion.
    std::string raw;
    while (p < end && *p != '"') {
      unsigned char c = static_cast<unsigned char>(*p);
      if (c < 0x20) return false;
      if (c != '\\') {
        raw += static_cast<char>(c);
        ++p;
      } else {
        if (++p >= end) return false;
        char e = *p++;
        switch (e) {
          case '"': raw += '"'; break;
          case '\\': raw += '\\'; break;
          case '/': raw += '/'; break;
          case 'b': raw += '\b'; break;
          case 'f': raw += '\f'; break;
          case 'n': raw += '\n'; break;
          case 'r': raw += '\r'; break;
          case 't': raw += '\t'; break;
          case 'u': {
            uint32_t u = 0;
            if (!Hex4(&u)) return false;
            if (u >= 0xD800 && u <= 0xDBFF) {
              uint32_t lo = 0;
              if (end - p < 6 || p[0] != '\\' || p[1] != 'u') return false;
              p += 2;
              if (!Hex4(&lo) || lo < 0xDC00 || lo > 0xDFFF) return false;
              u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
            } else if (u >= 0xDC00 && u <= 0xDFFF) {
              return false;
            }
            if (u == 0) return false;  // a zero would cut the text
            if (u < 0x80) {
              raw += static_cast<char>(u);
            } else if (u < 0x800) {
              raw += static_cast<char>(0xC0 | (u >> 6));
              raw += static_cast<char>(0x80 | (u & 0x3F));
            } else if (u < 0x10000) {
              raw += static_cast<char>(0xE0 | (u >> 12));
              raw += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
              raw += static_cast<char>(0x80 | (u & 0x3F));
            } else {
              raw += static_cast<char>(0xF0 | (u >> 18));
              raw += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
              raw += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
              raw += static_cast<char>(0x80 | (u & 0x3F));
            }
            break;
          }
          default:
            return false;
        }
      }
      // A rough stop while reading, so an overlong string does not fill memory. A UTF-16 unit
      // takes at most three UTF-8 bytes, so text within the limit passes here, and the exact count
      // is tested at the end.
      if (raw.size() > limit * 4) return false;
    }
    if (p >= end) return false;
    ++p;
    if (!kvos::IsScalarUtf8(raw)) return false;
    *out = kvos::ToUtf16(raw);
    // out is already written when this fails, so its content counts only after true.
    return out->size() <= limit;
  }
};

}  // namespace

const GUID& gxIID_IUnknown() {
  static const GUID id{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  return id;
}

BOOL gxSameGuid(const GUID& a, const GUID& b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

BOOL gxRegisterWebBrowserClass() {
  if (gxClassExists(kClassName)) return 1;
  GXWNDCLASS cls{0, BrowserProc, 0, nullptr, kClassName};
  return gxRegisterClass(&cls);
}

BOOL gxWebBrowserRegisterInvokeCommands(GXWebBrowser_Invoke* commands) {
  if (commands) commands->AddRef();
  GXWebBrowser_Invoke* old = g_programCommands;
  g_programCommands = commands;
  if (old) old->Release();
  return 1;
}

void gxWebSetThemePage(intptr_t themeControl, const char* html, size_t length) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!g_themePages) g_themePages = new std::map<intptr_t, ThemePage>();
  auto it = g_themePages->find(themeControl);
  // The same text again keeps the tree already read from it.
  if (it != g_themePages->end() && html && it->second.html == std::string_view(html, length)) return;
  // Changed text drops the entry and its tree; controls already showing the theme keep their own
  // copies. Empty or null text removes the theme, and GXWB_SETTHEME then returns 0 for it.
  if (it != g_themePages->end()) {
    if (it->second.doc) xmlFreeDoc(it->second.doc);
    g_themePages->erase(it);
  }
  if (html && length) (*g_themePages)[themeControl].html = std::string(html, length);
}

BOOL gxWebLoadPage(HWND browser, const char* html, size_t length) {
  if (!PageOf(browser)) return 0;
  xmlDocPtr doc = ReadPage(html, length);
  if (!doc) return 0;
  ShowPage(browser, doc, ScriptFunctions(doc));
  return 1;
}

// An asterisk alone asks for all elements. The handles point into the live tree: they end when
// another page is shown, when the control goes, or when gxWebSetText refills an element above
// them.
std::vector<GXWEBNODE*> gxWebElements(HWND browser, const char* tag) {
  std::vector<GXWEBNODE*> out;
  Page* p = PageOf(browser);
  if (!p || !p->doc || !tag) return out;
  ForEachElement(xmlDocGetRootElement(p->doc), [&](xmlNodePtr e) {
    if ((tag[0] == '*' && !tag[1]) || SameAscii(reinterpret_cast<const char*>(e->name), tag)) out.push_back(Handle(e));
  });
  return out;
}

BOOL gxWebGetAttribute(GXWEBNODE* node, const char* name, std::u16string* value) {
  if (!node || !name) return 0;
  xmlChar* v = xmlGetProp(Node(node), reinterpret_cast<const xmlChar*>(name));
  if (!v) return 0;
  if (value) *value = kvos::ToUtf16(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return 1;
}

BOOL gxWebSetAttribute(GXWEBNODE* node, const char* name, const char16_t* value) {
  if (!node || !name) return 0;
  // Null removes the attribute and reports 1 even if there was none to remove; an empty string
  // sets an empty attribute.
  if (!value) {
    xmlUnsetProp(Node(node), reinterpret_cast<const xmlChar*>(name));
    return 1;
  }
  std::string v = kvos::ToUtf8(value);
  return xmlSetProp(Node(node), reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(v.c_str()))
             ? 1
             : 0;
}

BOOL gxWebSetText(GXWEBNODE* node, const char16_t* text) {
  if (!node) return 0;
  xmlNodePtr n = Node(node);
  // The content is replaced by one text node: markup in the text stays
  // text.
  while (n->children) {
    // Unlinked before it is freed, since xmlFreeNode does not mend the links of the nodes around
    // it. Handles to nodes below this element end here.
    xmlNodePtr c = n->children;
    xmlUnlinkNode(c);
    xmlFreeNode(c);
  }
  std::string v = kvos::ToUtf8(text ? text : u"");
  xmlNodePtr t = xmlNewDocTextLen(n->doc, reinterpret_cast<const xmlChar*>(v.data()), static_cast<int>(v.size()));
  if (!t) return 0;
  xmlAddChild(n, t);
  return 1;
}

std::u16string gxWebGetText(GXWEBNODE* node) {
  if (!node) return std::u16string();
  xmlChar* v = xmlNodeGetContent(Node(node));
  if (!v) return std::u16string();
  std::u16string s = kvos::ToUtf16(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return s;
}

GXWEBNODE* gxWebParent(GXWEBNODE* node) {
  if (!node) return nullptr;
  xmlNodePtr p = Node(node)->parent;
  // The root element's parent is the document node, which is no element, so climbing ends there
  // with null.
  return p && p->type == XML_ELEMENT_NODE ? Handle(p) : nullptr;
}

std::string gxWebParentTag(GXWEBNODE* node) {
  GXWEBNODE* p = gxWebParent(node);
  if (!p) return std::string();
  std::string s = reinterpret_cast<const char*>(Node(p)->name);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

std::string gxWebDumpPage(HWND browser) {
  Page* p = PageOf(browser);
  if (!p || !p->doc) return std::string();
  xmlChar* mem = nullptr;
  int size = 0;
  htmlDocDumpMemoryFormat(p->doc, &mem, &size, 0);
  std::string out = mem && size > 0 ? std::string(reinterpret_cast<const char*>(mem), static_cast<size_t>(size))
                                    : std::string();
  if (mem) xmlFree(mem);
  return out;
}

namespace {

// Records a call of a function the page declares; its arguments already
// written as script values.
int32_t RecordCall(HWND browser, const char* name, const std::string& arguments) {
  // Nothing is run: the call is kept as text such as show("a","b"), and 0 comes back for a name
  // the page's scripts did not declare.
  Page* p = PageOf(browser);
  if (!p || !p->doc || !name) return 0;
  bool found = false;
  for (const std::string& f : p->functions)
    if (f == name) found = true;
  if (!found) return 0;
  // The record keeps the latest calls only: a page refreshed all day long
  // does not grow it.
  if (p->calls.size() >= GXWEB_SCRIPT_CALLS_KEPT) p->calls.erase(p->calls.begin());
  p->calls.push_back(std::string(name) + "(" + arguments + ")");
  return 1;
}

}  // namespace

int32_t gxWebCallFunction(HWND browser, const char* name, const std::vector<std::u16string>& arguments) {
  std::string values;
  for (size_t i = 0; i < arguments.size(); ++i) values += (i ? "," : "") + JsonQuote(arguments[i]);
  return RecordCall(browser, name, values);
}

int32_t gxWebCallFunctionInt(HWND browser, const char* name, int32_t value) {
  return RecordCall(browser, name, std::to_string(value));
}

std::vector<std::string> gxWebScriptCalls(HWND browser) {
  Page* p = PageOf(browser);
  return p ? p->calls : std::vector<std::string>();
}

BOOL gxWebParseRequest(const char* text, size_t length, GXWEBREQUEST* out) {
  if (!text || !out || length == 0 || length > GXWB_MAX_REQUEST_BYTES) return 0;
  Reader r{text, text + length};
  // Parsed into a local, so out changes only when the whole text is accepted.
  GXWEBREQUEST req;
  std::u16string* slots[3] = {&req.command, &req.argument1, &req.argument2};
  r.Blanks();
  if (r.p >= r.end || *r.p != '[') return 0;
  ++r.p;
  int count = 0;
  for (;;) {
    r.Blanks();
    // The first string is the command, held to 64 characters; the others are its arguments. count
    // is tested before slots is indexed, so a fourth string is refused. An empty array fails too,
    // as a string must come first and after each comma.
    if (count == 3 || !r.String(slots[count], count == 0 ? 64 : static_cast<int32_t>(GXWB_MAX_ARGUMENT_CHARS))) return 0;
    ++count;
    r.Blanks();
    if (r.p >= r.end) return 0;
    if (*r.p == ']') {
      ++r.p;
      break;
    }
    if (*r.p != ',') return 0;
    ++r.p;
  }
  r.Blanks();
  if (r.p != r.end || req.command.empty()) return 0;
  *out = std::move(req);
  return 1;
}

BOOL gxWebPageRequest(HWND browser, const char* text, size_t length, std::u16string* answer) {
  GXWEBREQUEST req;
  if (!PageOf(browser) || !gxWebParseRequest(text, length, &req)) return 0;
  // The control's own set is asked first, so it can take over a name that the program's set also
  // has. The first match decides: if its command reports failure, no other is tried.
  GXWebBrowser_Invoke* sets[2] = {PageOf(browser)->commands, g_programCommands};
  for (GXWebBrowser_Invoke* set : sets) {
    if (!set) continue;
    const char16_t* const* names = set->GetInvokeStrings();
    for (int32_t i = 0; names && names[i]; ++i) {
      if (!gxw::SameName(names[i], req.command)) continue;
      // The set stays alive while its command runs, even when the page
      // replaces it.
      set->AddRef();
      GXJsonString a1(req.argument1.c_str()), a2(req.argument2.c_str()), out;
      // The set learns the command by its place in its own list. Arguments left out of the request
      // arrive empty, and answer is written just when the command reports success.
      const BOOL ran = set->InvokeProc(browser, i, &a1, &a2, &out);
      if (ran && answer) *answer = out.GetStringW();
      set->Release();
      return ran;
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Browser hosting and page documents

struct GXHTMLDOCUMENT {
  HWND browser;
  // The page's count when the handle was made; it is compared at each use, so a handle may outlive
  // its page without reaching into a freed tree.
  uint64_t shown;
};

BOOL gxWebBrowserInit(HINSTANCE) {
  if (!gxRegisterWebBrowserClass()) return 0;
  std::lock_guard<std::mutex> hold(g_lock);
  ++g_hostingUsers;
  return 1;
}

void gxWebBrowserCleanup() {
  std::lock_guard<std::mutex> hold(g_lock);
  // A call too many is ignored, and with two users the first to leave changes only the count.
  if (g_hostingUsers == 0 || --g_hostingUsers > 0) return;
  // The trees read from theme pages go; their texts stay, so a control
  // handed a theme later reads it again.
  if (!g_themePages) return;
  for (auto& [control, page] : *g_themePages) {
    if (page.doc) xmlFreeDoc(page.doc);
    page.doc = nullptr;
    page.read = false;
    page.functions.clear();
  }
}

BOOL gxGetHTMLDocument(HWND browser, GXHTMLDOCUMENT** document) {
  if (!document) return 0;
  *document = nullptr;
  std::lock_guard<std::mutex> hold(g_lock);
  Page* p = PageOf(browser);
  if (!p || !p->doc) return 0;
  *document = new (std::nothrow) GXHTMLDOCUMENT{browser, p->shown};
  return *document ? 1 : 0;
}

void gxReleaseHTMLDocument(GXHTMLDOCUMENT* document) { delete document; }

HWND gxw::DocumentBrowser(GXHTMLDOCUMENT* document) {
  if (!document) return HWND();
  std::lock_guard<std::mutex> hold(g_lock);
  Page* p = PageOf(document->browser);
  // Gives an empty window handle once the page has been replaced or the control is gone.
  return p && p->doc && p->shown == document->shown ? document->browser : HWND();
}

BOOL gxFindHTMLElement(GXHTMLDOCUMENT* document, const char16_t* id, GXWEBNODE** element) {
  if (element) *element = nullptr;
  if (!document || !id || !element) return 0;
  std::lock_guard<std::mutex> hold(g_lock);
  Page* p = PageOf(document->browser);
  if (!p || !p->doc || p->shown != document->shown) return 0;
  const std::string wanted = kvos::ToUtf8(id);
  ForEachElement(xmlDocGetRootElement(p->doc), [&](xmlNodePtr e) {
    // The first element in document order with this exact id wins, and capitals count. A search
    // without a match still returns 1 with element null, while 0 means the arguments or the
    // document could not be used.
    if (*element) return;
    xmlChar* v = xmlGetProp(e, reinterpret_cast<const xmlChar*>("id"));
    if (!v) return;
    if (wanted == reinterpret_cast<const char*>(v)) *element = Handle(e);
    xmlFree(v);
  });
  return 1;
}

std::vector<GXWEBLINK> gxWebLinks(HWND browser) { return PageOf(browser) ? Links(browser) : std::vector<GXWEBLINK>(); }

std::u16string gxWebClickedLink(HWND browser) {
  Page* p = PageOf(browser);
  return p ? p->clicked : std::u16string();
}
