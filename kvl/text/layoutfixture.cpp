// Text fixtures for the layout tool and the golden line dumps.
#include "text/layoutfixture.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxmemman/arith.h"
#include "gxmemman/pool.h"
#include "gxwin/gdi.h"
#include "text/charfmt.h"
#include "text/framestore.h"
#include "text/layout.h"

// Turns a small line-based script into an in-memory document with one text store, and prints that
// store's line layout as plain text. The loader first reads the whole script, filling the format
// tables and a list of pending paragraphs, then builds the store and inserts the decoded
// paragraphs into it. The idle-layout routine can then drive the engine's queued layout through a
// temporary view, and the dump walks the store's paragraphs and layout entries. The store, objects
// and tables live in the document's single pool, so pointers handed out end with the fixture. The
// document is a member of the fixture, so the fixture must outlive its use.
struct TXTFIXTURE {
  DOCUMENTSTR doc{};
  TEXTSTORESTR* store = nullptr;
  // Pointers into the pool in script order; the vector does not own what they point at.
  std::vector<OBJECTSTR*> objects;
  int32_t firstShown = 0;  // entries before it are left out of the dump
};

namespace {

// Grows the table by exactly one entry per call and returns the new entry's index, which callers
// store as a format number. The first call allocates from the pool, later ones reallocate, so an
// address into entries may not survive the next call. On failure it returns -1 and leaves entries
// and count as they were.
template <typename T>
int32_t Append(DOCUMENTSTR* d, DOCTABLE<T>* table, const T& value) {
  const uint32_t bytes = static_cast<uint32_t>(sizeof(T)) * static_cast<uint32_t>(table->count + 1);
  void* grown = table->entries ? vpRealloc(table->entries, bytes) : vpAlloc(d->pools[0], bytes);
  if (!grown) return -1;
  table->entries = static_cast<T*>(grown);
  table->entries[table->count] = value;
  return table->count++;
}

// A paragraph holding the text.
PARAGRAPHSTR* NewParagraph(DOCUMENTSTR* d, const std::u16string& t) {
  // The paragraph is sized for the text up front and is not yet part of a store; the caller links
  // it in and sets its formats.
  PARAGRAPHSTR* p = docNewParagraph(d, static_cast<uint32_t>(t.size()), 0);
  if (!p) return nullptr;
  for (size_t i = 0; i < t.size(); ++i) p->text[i] = t[i];
  return p;
}

// A page format of W x H with margins M (eight 16-bit measures, two to an
// i32, the first in the low half).
PAGEFMTSTR PageFormat(int32_t w, int32_t h, int32_t m) {
  PAGEFMTSTR f{};
  const int32_t v[8] = {0, 0, w, h, m, m, m, m};
  // Both halves go through uint16_t first, so a negative low half cannot spread its sign bits over
  // the high one. With w = 3000 and h = 2000, measures[1] is 2000 * 65536 + 3000 = 131075000.
  for (int i = 0; i < 4; ++i)
    f.measures[i] = static_cast<int32_t>(static_cast<uint16_t>(v[2 * i]) |
                                         (static_cast<uint32_t>(static_cast<uint16_t>(v[2 * i + 1])) << 16));
  return f;
}

// Expands backslash escapes into the 16-bit units of the text. A backslash before a character with
// no meaning of its own yields that character, so a doubled one gives a single backslash, and a
// lone backslash at the end of the string is kept.
std::u16string Decode(const std::string& s, DOCUMENTSTR* d) {
  std::u16string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const char ch = s[i];
    if (ch == '\\' && i + 1 < s.size()) {
      const char e = s[++i];
      if (e == 't') out += u'\t';
      else if (e == 'n') out += char16_t(10);
      else if (e == '-') out += char16_t(4);
      else if (e == 's') {
        // Digits are taken greedily, so text right after the number cannot begin with a digit.
        // \s12 gives the five units 1, 2, 12, 0, 1, and \s without digits gives n = 0.
        int n = 0;
        while (i + 1 < s.size() && isdigit(static_cast<unsigned char>(s[i + 1]))) n = n * 10 + (s[++i] - '0');
        out += {char16_t(1), char16_t(2), char16_t(n), char16_t(0), char16_t(1)};
      } else if (e == 'f') {
        // \fK,L: a field of kind K with L units of zeroed data.
        int k = 0, n = 0;
        while (i + 1 < s.size() && isdigit(static_cast<unsigned char>(s[i + 1]))) k = k * 10 + (s[++i] - '0');
        // The comma is consumed even when no length follows it; L then stays 0.
        if (i + 1 < s.size() && s[i + 1] == ',') ++i;
        while (i + 1 < s.size() && isdigit(static_cast<unsigned char>(s[i + 1]))) n = n * 10 + (s[++i] - '0');
        // The length is written both before and after the data, so a field takes L + 6 units.
        // \f5,3 gives 3, 3, 5, then three zeros, then 255, 3, 3.
        out += {char16_t(3), char16_t(n), char16_t(k)};
        out += std::u16string(static_cast<size_t>(n), char16_t(0));
        out += {char16_t(255), char16_t(n), char16_t(3)};
      } else if (e == 'u' && i + 4 < s.size() && isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                 isxdigit(static_cast<unsigned char>(s[i + 2])) && isxdigit(static_cast<unsigned char>(s[i + 3])) &&
                 isxdigit(static_cast<unsigned char>(s[i + 4]))) {
        // \uXXXX: the unit of that hexadecimal number.
        out += static_cast<char16_t>(std::stoul(s.substr(i + 1, 4), nullptr, 16));
        i += 4;
      } else out += static_cast<char16_t>(e);
      continue;
    }
    out += static_cast<char16_t>(static_cast<unsigned char>(ch));
  }
  (void)d;
  return out;
}

}  // namespace

// Returns the new fixture, which the caller releases with txtFixtureFree, or null with the reason
// in *error; error itself may be null. Since the store and the character format are made after the
// script is read, the last "area", "pages" or "size" line decides their values, even when it comes
// after the paragraphs.
TXTFIXTURE* txtFixtureLoad(const std::string& text, std::string* error) {
  auto* fx = new TXTFIXTURE;
  DOCUMENTSTR* d = &fx->doc;
  d->pools[0] = vpCreatePool(0, 0, 4096, 1024, 1);
  // One pool stands for all three of the document's pools, so whatever the
  // engine and the windows allocate for the document (master-page guides,
  // layout entries) goes when the fixture does.
  d->pools[DOCPOOL_MAIN] = d->pools[DOCPOOL_SMALL] = d->pools[0];
  // Frees the half-built fixture, so fx and d must not be touched after it; every use therefore
  // returns its result at once.
  auto fail = [&](const std::string& m) -> TXTFIXTURE* {
    if (error) *error = m;
    txtFixtureFree(fx);
    return nullptr;
  };
  int32_t size = 100;
  std::u16string faceName = GX_TEST_FACE;
  {
    // The face comes first: "face NAME" on the first line.
    std::istringstream first(text);
    std::string l0;
    std::getline(first, l0);
    // Only the very first line can set the face, because the font is added before the main loop
    // runs. That loop skips "face" lines, wherever they stand.
    if (l0.rfind("face ", 0) == 0) {
      faceName.clear();
      for (size_t i = 5; i < l0.size(); ++i) faceName += static_cast<char16_t>(static_cast<unsigned char>(l0[i]));
    }
  }
  DOCFONTSTR face{};
  // Copies at most DOCFONT_FACE_UNITS - 1 units into the zeroed array, so a longer name is cut and
  // still ends in a zero.
  for (size_t i = 0; i < faceName.size() && i < DOCFONT_FACE_UNITS - 1; ++i) face.face[i] = faceName[i];
  if (txtAddFont(d, &face) != 0) return fail("no font table");
  std::map<std::string, int32_t> tabs, sections, bullets;
  SECTIONFMTSTR s0{};
  // Entry 0 of the section formats is a plain single column, and entry 0 of the tab lists is
  // empty. Paragraphs that name neither keep index 0, and named entries start at 1.
  s0.columns = 1;
  s0.height = SECT_PAGE_HEIGHT;
  Append(d, &d->sectionFormats, s0);
  TABLISTSTR none{};
  Append(d, &d->tabLists, none);
  bool mainFlow = false;
  int32_t W = 3000, H = 2000, M = 0, gutter = 0;
  struct Para {
    PARAFMTSTR f;
    uint16_t flags, section, pageFormat;
    std::string text;
  };
  std::vector<Para> paras;
  std::istringstream in(text);
  std::string line;
  int32_t pageFormats = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::string body;
    // The first " : " parts the directive from the text, so the text may contain more of them:
    // "para align=c : a : b" has the text "a : b". The split comes before the words are read,
    // which keeps spaces in the text intact.
    const size_t colon = line.find(" : ");
    if (colon != std::string::npos) {
      body = line.substr(colon + 3);
      line = line.substr(0, colon);
    }
    std::istringstream ws(line);
    std::string cmd;
    ws >> cmd;
    if (cmd == "face") {
      continue;
    } else if (cmd == "area") {
      ws >> W >> H;
    } else if (cmd == "pages") {
      mainFlow = true;
      // Values missing at the end of a line keep what the variables held before, which is how
      // trailing arguments are optional here and in the other directives.
      ws >> W >> H >> M;
      std::string g;
      if (ws >> g && g == "gutter") ws >> gutter;
    } else if (cmd == "size") {
      ws >> size;
    } else if (cmd == "tabs") {
      std::string nm;
      int32_t def = 0;
      ws >> nm >> def;
      std::vector<TABSTOPSTR> stops;
      std::string k;
      while (ws >> k) {
        // "leader" applies to the stop read just before it. "L 500 leader R 2000" gives a left
        // stop (kind 0) at 500 with a leader and a kind 1 stop at 2000 without one.
        if (k == "leader") {
          if (!stops.empty()) stops.back().leader = 1;
          continue;
        }
        int32_t pos = 0;
        ws >> pos;
        TABSTOPSTR st{};
        st.kind = k == "R" ? 1 : k == "C" ? 2 : k == "D" ? 3 : 0;
        st.position = static_cast<int16_t>(pos);
        stops.push_back(st);
      }
      TABLISTSTR tl{};
      tl.count = static_cast<int16_t>(stops.size());
      tl.defaultDistance = static_cast<uint16_t>(def);
      if (!stops.empty()) {
        tl.stops = static_cast<TABSTOPSTR*>(vpAlloc(d->pools[0], static_cast<uint32_t>(sizeof(TABSTOPSTR) * stops.size())));
        for (size_t i = 0; i < stops.size(); ++i) tl.stops[i] = stops[i];
      }
      // Names resolve when a "para" line is read, so a list must be defined above the paragraphs
      // that use it. Reusing a name adds a new entry, and earlier paragraphs keep the old index.
      tabs[nm] = Append(d, &d->tabLists, tl);
    } else if (cmd == "bullet") {
      // "bullet NAME KIND POSITION": a bullet or numbering entry; the
      // table's entry 0 (none) comes first.
      std::string nm;
      int32_t kind = 1, position = 0;
      ws >> nm >> kind >> position;
      if (d->bullets.count == 0) {
        BULLETSTR none{};
        none.kind = 1;
        Append(d, &d->bullets, none);
      }
      BULLETSTR b{};
      b.kind = static_cast<uint16_t>(kind);
      b.value4 = static_cast<uint16_t>(position);
      bullets[nm] = Append(d, &d->bullets, b);
    } else if (cmd == "section") {
      std::string nm, opt;
      int32_t cols = 1, gap = 0;
      ws >> nm >> cols >> gap;
      SECTIONFMTSTR s{};
      s.columns = static_cast<int16_t>(cols);
      s.gap = static_cast<int16_t>(gap);
      s.height = SECT_PAGE_HEIGHT;
      while (ws >> opt) {
        if (opt == "balanced") s.flags |= SECT_BALANCED;
        else if (opt == "restart") s.flags |= SECT_RESTART;
        else if (opt.rfind("height=", 0) == 0) s.height = static_cast<int16_t>(std::atoi(opt.c_str() + 7));
      }
      sections[nm] = Append(d, &d->sectionFormats, s);
    } else if (cmd == "show") {
      ws >> fx->firstShown;
    } else if (cmd == "wrap") {
      int32_t mode = 2, x = 0, y = 0, w = 0, h = 0, angle = 0;
      std::string kind;
      ws >> mode >> kind >> x >> y >> w >> h >> angle;
      OBJECTSTR* o = nullptr;
      if (kind == "rotrect") {
        // A text effect whose W x H content at X, Y is turned by the angle
        // about its top-left corner; the object is the turned bounding box.
        auto* e = static_cast<TEXTEFFECTSTR*>(vpAlloc(d->pools[0], sizeof(TEXTEFFECTSTR)));
        if (!e) return fail("no memory");
        *e = TEXTEFFECTSTR{};
        e->type = OBJ_TEXTEFFECT;
        e->rotation = angle;
        RECT box{};
        // The angle is brought into 0 to 35999 for this call, as % keeps the sign in C++: -9000
        // becomes 27000. The object's rotation field keeps the angle as written.
        gxComputeRotRect(x, y, w, h, static_cast<uint32_t>(((angle % 36000) + 36000) % 36000), &box);
        // The content's position is relative to the bounding box, so adding box.left and box.top
        // gives back the script's X and Y. It must be worked out before x and y are overwritten
        // below.
        e->content = OBJROTRECT{x - box.left, y - box.top, w, h};
        x = box.left;
        y = box.top;
        w = box.right - box.left;
        h = box.bottom - box.top;
        o = e;
      } else {
        o = static_cast<OBJECTSTR*>(vpAlloc(d->pools[0], sizeof(OBJECTSTR)));
        if (!o) return fail("no memory");
        *o = OBJECTSTR{};
        o->type = kind == "ellipse" ? OBJ_ELLIPSE : OBJ_RECTANGLE;
      }
      o->flags = static_cast<uint32_t>(mode) & OF_WRAP_MASK;
      o->x = x;
      o->y = y;
      o->width = w;
      o->height = h;
      o->page = 0;
      // Chains the objects in script order; the page later needs only the first one.
      if (!fx->objects.empty()) fx->objects.back()->next = o;
      fx->objects.push_back(o);
    } else if (cmd == "para") {
      Para p{};
      // The spacing is 100 unless a "spacing=" key replaces it.
      p.f.values[5] = 100;
      std::string kv;
      while (ws >> kv) {
        // A key without '=' has an empty value and n = 0, as with "page".
        const size_t eq = kv.find('=');
        const std::string k = kv.substr(0, eq), v = eq == std::string::npos ? "" : kv.substr(eq + 1);
        const int32_t n = std::atoi(v.c_str());
        if (k == "align") p.f.flags = static_cast<uint16_t>(v == "r" ? 1 : v == "c" ? 2 : v == "j" ? 3 : 0);
        else if (k == "left") p.f.values[0] = static_cast<int16_t>(n);
        else if (k == "right") p.f.values[1] = static_cast<int16_t>(n);
        else if (k == "first") p.f.values[2] = static_cast<int16_t>(n);
        else if (k == "before") p.f.values[3] = static_cast<int16_t>(n);
        else if (k == "after") p.f.values[4] = static_cast<int16_t>(n);
        else if (k == "spacing") p.f.values[5] = static_cast<int16_t>(n);
        else if (k == "outline") p.f.value = static_cast<uint8_t>((p.f.value & 0xF0) | (n & 0x0F));
        else if (k == "tabs") p.f.tabList = static_cast<uint16_t>(tabs.count(v) ? tabs[v] : 999);
        else if (k == "bullet") p.f.bullet = static_cast<uint16_t>(bullets.count(v) ? bullets[v] : 999);
        else if (k == "section") {
          // A name not defined so far gives index 999 instead of failing the load, as for tabs and
          // bullets.
          p.section = static_cast<uint16_t>(sections.count(v) ? sections[v] : 999);
          p.flags |= PF_SECTION;
        } else if (k == "page") p.flags |= PF_PAGE_BREAK;
        else if (k == "format") {
          // Uses the page size, margins and gutter known at this line; a later "pages" line does
          // not change this entry.
          PAGEFMTSTR pf = PageFormat(W, H, M);
          pf.flags = static_cast<uint32_t>(n & 3) | (gutter ? 0x80u : 0u);
          pf.oddEvenOffset = static_cast<uint16_t>(gutter);
          p.pageFormat = static_cast<uint16_t>(Append(d, &d->pageFormats, pf));
          ++pageFormats;
          p.flags |= PF_PAGE_FORMAT;
        } else return fail("unknown paragraph key " + k);
      }
      p.text = body;
      paras.push_back(p);
    } else {
      return fail("unknown directive " + cmd);
    }
  }
  CHARFMTSTR cf{};
  cf.size = static_cast<int16_t>(size);
  cf.attributes = 4;
  cf.spacing = 50;
  cf.pitch = 50;
  // A single character format serves all the paragraphs, so the size applies to the whole fixture.
  const int32_t fi = txtAddCharFormat(d, &cf, -1);
  if (fi < 0) return fail("no format table");
  // Page format 0: the document's first.
  {
    PAGEFMTSTR pf = PageFormat(W, H, M);
    pf.flags = 2 | (gutter ? 0x80u : 0u);
    pf.oddEvenOffset = static_cast<uint16_t>(gutter);
    if (pageFormats == 0) Append(d, &d->pageFormats, pf);
    else {
      Append(d, &d->pageFormats, pf);
      // Keep index 0 the first page format: rotate the appended entry to the front.
      PAGEFMTSTR last = d->pageFormats.entries[d->pageFormats.count - 1];
      // Moves the entries up from the end so none is overwritten before it is copied. With two
      // paragraph formats at 0 and 1 and the document's at 2, the latter ends at 0 and the others
      // at 1 and 2, so the paragraphs' indexes go up by one to match.
      for (int32_t i = d->pageFormats.count - 1; i > 0; --i) d->pageFormats.entries[i] = d->pageFormats.entries[i - 1];
      d->pageFormats.entries[0] = last;
      for (Para& p : paras)
        if (p.flags & PF_PAGE_FORMAT) ++p.pageFormat;
    }
  }
  auto* store = static_cast<TEXTSTORESTR*>(vpAlloc(d->pools[0], sizeof(TEXTSTORESTR)));
  RECT r{0, 0, W, H};
  if (!store || !txtInitStore(d, store, mainFlow ? TS_KIND_MAIN : TS_KIND_FRAME, &r, 1, nullptr, 0))
    return fail("no store");
  fx->store = store;
  store->layout[0].marginLeft = store->layout[0].marginTop = store->layout[0].marginRight =
      store->layout[0].marginBottom = static_cast<int16_t>(mainFlow ? M : 0);
  // The gutter widens only the left margin: M = 200 with a gutter of 100 gives 300 on the left and
  // 200 on the other sides.
  if (gutter && mainFlow) store->layout[0].marginLeft = static_cast<int16_t>(M + gutter);
  if (mainFlow) {
    d->mainText = store;
    store->owner = d;
    d->pages = static_cast<PAGESTR*>(vpAlloc(d->pools[0], sizeof(PAGESTR)));
    *d->pages = PAGESTR{};
    d->pageCount = 1;
  }
  if (!fx->objects.empty() && !mainFlow) {
    // The store belongs to a frame on page 0 that wraps around the page's
    // objects.
    auto* frame = static_cast<TEXTFRAMESTR*>(vpAlloc(d->pools[0], sizeof(TEXTFRAMESTR)));
    if (!frame) return fail("no memory");
    *frame = TEXTFRAMESTR{};
    frame->store = store;
    frame->type = OBJ_TEXTFRAME;
    frame->flags = 0x8000;
    frame->width = W;
    frame->height = H;
    store->owner = frame;
    fx->objects.push_back(frame);
    d->pages = static_cast<PAGESTR*>(vpAlloc(d->pools[0], sizeof(PAGESTR)));
    *d->pages = PAGESTR{};
    d->pages->firstObject = fx->objects.front();
    d->pageCount = 1;
  }
  PARAGRAPHSTR* prev = nullptr;
  // Both carry over from paragraph to paragraph. If the second of four paragraphs names a section,
  // the second to fourth get its index, but only the second has PF_SECTION set.
  uint16_t section = 0, pageFormat = 0;
  for (size_t i = 0; i < paras.size(); ++i) {
    Para& pp = paras[i];
    pp.f.charFormat = static_cast<uint16_t>(fi);
    const int32_t pfi = Append(d, &d->paraFormats, pp.f);
    PARAGRAPHSTR* p = NewParagraph(d, Decode(pp.text, d));
    if (!p) return fail("no memory");
    txtInsertParagraphs(store, prev, p);
    if (i == 0) {
      // The new first paragraph takes the place of the store's empty one.
      PARAGRAPHSTR* empty = p->next;
      // Unlinked before it is freed, so the store is not left pointing at released memory. With no
      // "para" lines this loop does not run and the store keeps its own paragraph.
      txtUnlinkParagraphs(store, empty, empty->next);
      docFreeParagraphChain(d, empty);
    }
    p->paraFormat = static_cast<uint16_t>(pfi);
    p->flags |= pp.flags;
    if (pp.flags & PF_SECTION) section = pp.section;
    if (pp.flags & PF_PAGE_FORMAT) pageFormat = pp.pageFormat;
    p->sectionFormat = section;
    p->pageFormat = pageFormat;
    prev = p;
  }
  // A paragraph still following the last loaded one takes the same section and page format, so it
  // does not fall back to format 0.
  if (prev && prev->next) {
    prev->next->sectionFormat = section;
    prev->next->pageFormat = pageFormat;
  }
  return fx;
}

// Accepts null and half-built fixtures, whose store may still be null. The order matters: the
// document leaves the layout queue and the engine forgets the store while their memory is still
// valid, then the pool goes, and last the fixture holding the document itself.
void txtFixtureFree(TXTFIXTURE* fx) {
  if (!fx) return;
  DOCUMENTSTR* d = &fx->doc;
  txtDequeueDocument(d);
  if (fx->store) txtForgetStore(fx->store);
  txtFreeFontCache(d);
  if (d->pools[0]) vpFreePool(d->pools[0]);
  delete fx;
}

// The result belongs to the fixture and must not be freed by the caller; a null fixture gives
// null.
TEXTSTORESTR* txtFixtureStore(TXTFIXTURE* fx) { return fx ? fx->store : nullptr; }
DOCUMENTSTR* txtFixtureDocument(TXTFIXTURE* fx) { return fx ? &fx->doc : nullptr; }

int32_t txtFixtureFirstShown(TXTFIXTURE* fx) { return fx ? fx->firstShown : 0; }

// Runs the queued layout to its end by pumping messages, and does nothing without a store or a
// window class.
void txtFixtureIdleLayout(TXTFIXTURE* fx) {
  if (!fx || !fx->store) return;
  // Idle layout works for a document some view shows in a window.
  static const bool registered = [] {
    GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"TxtFixtureView"};
    // The class is registered once per process; one that already exists under this name also
    // counts as success.
    return gxRegisterClass(&cls) != 0 || gxClassExists(u"TxtFixtureView");
  }();
  if (!registered) return;
  VIEWSTR view{};
  view.window = gxCreateWindow(u"TxtFixtureView", u"view", 0, nullptr, HWND(), 0, nullptr, nullptr);
  view.document = &fx->doc;
  // The view is a local variable, so the document must drop this pointer before the function
  // returns. It is set before the invalidation, so the document already has its view when layout
  // is requested.
  fx->doc.firstView = &view;
  txtInvalidateFrom(fx->store, nullptr, 0x4000);
  // The turn limit ends the loop even if the queue never empties.
  for (long turns = 0; txtQueuedDocuments() && turns < 100000000L; ++turns) gxPump();
  fx->doc.firstView = nullptr;
  if (view.window) DestroyWindow(view.window);
}

// Prints one line per text piece, then one per layout entry, leaving out entries numbered below
// firstEntry. Paragraph numbers count from the start of the store, so skipping entries does not
// renumber the rest.
std::string txtDumpLines(TEXTSTORESTR* store, int32_t firstEntry) {
  std::string out;
  char buf[256];
  int32_t pi = 0;
  out += "para piece entry col x top y ascent height width left right offset length flags advance\n";
  for (PARAGRAPHSTR* p = store->first; p; p = p->next, ++pi) {
    for (int32_t q = 0; q < p->runCount; ++q) {
      const TEXTRUNSTR& r = p->runs[q];
      // The entry field holds the layout entry in its low bits and the column above them, so it is
      // masked before comparing.
      if ((r.entry & TR_ENTRY_MASK) < firstEntry) continue;
      std::snprintf(buf, sizeof buf, "%d %d %d %d %d %d %d %d%s %d %d %d %d %d %d %04X %d\n", pi, q,
                    r.entry & TR_ENTRY_MASK, r.entry >> TR_COLUMN_SHIFT, r.x, r.top, r.y, r.ascent & 0x7FFF,
                    (r.ascent & TR_OVERFLOW) ? "!" : "", r.height, r.width, r.left, r.right, r.offset, r.length,
                    r.flags, r.advance);
      out += buf;
    }
  }
  // A negative firstEntry is raised to 0 so it cannot index before the array.
  for (int32_t e = firstEntry > 0 ? firstEntry : 0; e < store->entryCount; ++e) {
    const LAYOUTENTRYSTR& le = store->layout[e];
    // Stays -1 when the entry's paragraph is not in the store's chain, for example when it is
    // null.
    int32_t startPara = -1, k = 0;
    for (PARAGRAPHSTR* p = store->first; p; p = p->next, ++k)
      if (p == le.paragraph) startPara = k;
    std::snprintf(buf, sizeof buf, "entry %d start %d:%d rect %d %d %d %d margins %d %d %d %d\n", e, startPara,
                  le.offset, le.left, le.top, le.right, le.bottom, le.marginLeft, le.marginTop, le.marginRight,
                  le.marginBottom);
    out += buf;
  }
  return out;
}
