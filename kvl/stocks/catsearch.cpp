// Template categories, the templates catalogue's builder and keyword search.
#include "stocks/catsearch.h"

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <memory>

#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"
#include "stocks/treecache.h"

namespace {

enum { IDS_TOP_HIT = 1957, IDS_TPL_ALL = 1845, IDS_TPL_USER = 1844, IDS_TPL_ONLINE = 1843 };
constexpr int32_t kTopHitIcon = 1142;

std::u16string g_category;
std::u16string g_topHit;

std::u16string LoadString(uint32_t id, const char16_t* fallback) {
  GXCHAR buffer[512] = {};
  if (gxLoadString(nullptr, id, buffer, 512) <= 0) return fallback;
  return buffer;
}

// A character without case, as the utility library lowers it; letters
// beyond ASCII, rare in names, take the library's call.
GXCHAR Lower(GXCHAR c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<GXCHAR>(c + 32) : c;
  GXCHAR one[2] = {c, 0};
  gxToLower(one);
  return one[0];
}

// Where keyword (already lowered, length units) first occurs in s ignoring
// case, or null: the library's case-insensitive search, without a call
// per character for ASCII text.
const GXCHAR* FindIgnoringCase(const GXCHAR* s, const std::u16string& keyword) {
  const size_t n = keyword.size();
  const GXCHAR first = keyword[0];
  for (; *s; ++s) {
    if (Lower(*s) != first) continue;
    size_t i = 1;
    while (i < n && s[i] && Lower(s[i]) == keyword[i]) ++i;
    if (i == n) return s;
  }
  return nullptr;
}

// Letters of every script compare without case.
bool SameIgnoringCase(const std::u16string& a, const std::u16string& b) {
  return a.size() == b.size() && gxCompareStrings(a.c_str(), b.c_str(), TRUE) == 0;
}

// Letters and digits of any script (the C library's built-in UTF-8 locale
// classifies beyond ASCII, whatever locale the machine has).
bool IsAlnum(GXCHAR u) {
  if (u < 0x80) return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
  if (u >= 0xD800 && u <= 0xDFFF) return false;
  static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return loc && iswalnum_l(static_cast<wint_t>(u), loc);
}

GXHLIST* TemplatesTree() {
  const CATALOGSTR* c = catCatalogue(5);
  return c ? c->tree : nullptr;
}

// Marking and scoring of a search in one walk: the starting tree is first and its
// following siblings (less what the filter refuses and `skip`, with their
// children, so an item whose children are all left out has none); every
// item with children is marked, every item without is scored. The hits
// and their ancestors are copied into the context's result, in tree
// order; everything else stays marked and is never copied. False when a
// copy could not be made.
bool CopyHits(GXHLIST* source, GXHLISTITEM* first, GXHLISTFILTERPROC filter, intptr_t user, const GXHLISTITEM* skip,
              SEARCHSCORESTR* context) {
  auto kept = [&](GXHLISTITEM* item) { return item != skip && (!filter || filter(source, item, user)); };
  std::vector<GXHLISTITEM*> open;
  GXHLISTITEM* item = first;
  for (;;) {
    while (item && !kept(item)) item = item->nextSibling;
    if (!item) {
      if (open.empty()) break;
      item = open.back()->nextSibling;
      open.pop_back();
      continue;
    }
    GXHLISTITEM* child = item->firstChild;
    while (child && !kept(child)) child = child->nextSibling;
    if (child) {
      stkMarkSearchItem(item, context);
      open.push_back(item);
      item = child;
      continue;
    }
    stkScoreSearchItem(item, context);
    if (context->failed) return false;
    item = item->nextSibling;
  }
  return true;
}

// Closes the levels of the context that are not ancestors of item.
void CloseLevelsAbove(GXHLISTITEM* item, SEARCHSCORESTR* context) {
  while (!context->levels.empty() && context->levels.back().item != item->parent) context->levels.pop_back();
  context->nearest.resize(context->levels.size() * static_cast<size_t>(context->count));
}

// Adds the leaves of source under root \ outer \ inner of target.
void catMergeTemplates(GXHLIST* target, GXHLIST* source, const std::u16string& outer, const std::u16string& inner,
                    GXHLISTITEM* root) {
  struct Ctx {
    GXHLIST* target;
    const std::u16string* outer;
    const std::u16string* inner;
    GXHLISTITEM* root;
    GXHLISTITEM* category;
  } ctx{target, &outer, &inner, root, nullptr};
  gxEnumHList(
      source,
      [](GXHLISTITEM* item, intptr_t user) -> int32_t {
        auto* c = reinterpret_cast<Ctx*>(user);
        if (item->firstChild) return 1;
        if (!c->category) {
          GXHLISTITEM* o = gxFindHItemByName(c->target, c->root, c->outer->c_str(), GX_HLIST_MAKE, GX_HLIST_FOLDER_ICON);
          c->category = o ? gxFindHItemByName(c->target, o, c->inner->c_str(), GX_HLIST_MAKE, GX_HLIST_FOLDER_ICON)
                          : nullptr;
          if (!c->category) return 0;
        }
        gxAddHListItem(c->target, c->category, item->text, item->data,
                       static_cast<uint16_t>(item->flags & ~GX_HLIST_HASCHILDREN), 0, item->icon, -1);
        return 1;
      },
      0, reinterpret_cast<intptr_t>(&ctx));
}

}  // namespace

void stkSetCurrentCategory(const GXCHAR* name) {
  g_category = name ? name : u"";
  if (g_category.size() > STK_CATEGORY_UNITS - 1) g_category.resize(STK_CATEGORY_UNITS - 1);
}

const GXCHAR* stkGetCurrentCategory() { return g_category.c_str(); }

void stkListCategories(std::vector<std::u16string>* list) {
  GXHLISTITEM* first = gxGetHListRoot(TemplatesTree());
  bool known = false;
  GXHLISTITEM* firstVisible = nullptr;
  for (GXHLISTITEM* e = first; e; e = e->nextSibling) {
    if (SameIgnoringCase(e->text, g_category)) known = true;
    if (e->text[0] == u'$') continue;
    if (!firstVisible) firstVisible = e;
    if (list) list->push_back(e->text);
  }
  if (!known && firstVisible) stkSetCurrentCategory(firstVisible->text);
}

GXHLISTITEM* stkCurrentCategory(GXHLIST** outTree) {
  stkListCategories(nullptr);
  GXHLIST* tree = TemplatesTree();
  if (outTree) *outTree = tree;
  GXHLISTITEM* first = gxGetHListRoot(tree);
  for (GXHLISTITEM* e = first; e; e = e->nextSibling)
    if (SameIgnoringCase(e->text, g_category)) return e;
  return first;
}

GXHLISTITEM* stkHiddenRoot() {
  for (GXHLISTITEM* e = gxGetHListRoot(TemplatesTree()); e; e = e->nextSibling)
    if (e->text[0] == u'$') return e;
  return nullptr;
}

GXHLISTITEM* stkHiddenRootItem(int32_t n) {
  GXHLISTITEM* root = stkHiddenRoot();
  if (!root || n < 0) return nullptr;
  GXHLISTITEM* e = root->firstChild;
  for (; e && n > 0; --n) e = e->nextSibling;
  return e;
}

GXCHAR* stkNextSeparator(GXCHAR* text) {
  while (*text && IsAlnum(*text)) ++text;
  return text;
}

int32_t stkSplitKeywords(const GXCHAR* text, SEARCHSCORESTR* context) {
  context->count = 0;
  context->keywords[0] = nullptr;
  context->text[0] = 0;
  if (!text) return 0;
  gxCopyString(context->text, text, STK_SEARCH_UNITS);
  for (GXCHAR* word = context->text; *word;) {
    GXCHAR* end = stkNextSeparator(word);
    const bool last = !*end;
    *end = 0;
    if (end != word) {
      if (context->count + 2 >= 128) break;
      context->keywords[context->count++] = word;
    }
    if (last) break;
    word = end + 1;
  }
  context->keywords[context->count] = nullptr;
  return context->count;
}

int32_t stkMatchWord(const GXCHAR* text, const GXCHAR* keyword) {
  if (!text || !keyword || !keyword[0]) return 0;
  std::u16string key = keyword;
  for (GXCHAR& c : key) c = Lower(c);
  const size_t length = key.size();
  int32_t result = 0;
  for (const GXCHAR* at = FindIgnoringCase(text, key); at; at = FindIgnoringCase(at + length, key)) {
    const bool startOk = at == text || !IsAlnum(at[-1]);
    const GXCHAR after = at[length];
    if (startOk && (!after || !IsAlnum(after))) return 2;
    result = 1;
  }
  return result;
}

int32_t stkMatchItem(GXHLISTITEM* item, const GXCHAR* keyword) {
  if (!item) return 0;
  if (const int32_t m = stkMatchWord(item->text, keyword)) return m + 2;
  const auto* e = reinterpret_cast<const CATSTOCKENTRYSTR*>(item->data);
  if (!e || e->head.kind != CATENTRY_STOCK) return 0;
  // Offset 0 of these pools holds no text.
  const GXCHAR* keys = e->keywords > 0 ? catPoolText(0, 3, e->keywords) : nullptr;
  const GXCHAR* text = keys && keys[0] ? keys : (e->description > 0 ? catPoolText(0, 1, e->description) : nullptr);
  return text ? stkMatchWord(text, keyword) : 0;
}

void stkMarkSearchItem(GXHLISTITEM* item, SEARCHSCORESTR* context) {
  CloseLevelsAbove(item, context);
  const size_t words = static_cast<size_t>(context->count);
  const size_t base = context->nearest.size();
  context->nearest.resize(base + words);
  for (size_t w = 0; w < words; ++w) {
    const int32_t v = stkMatchItem(item, context->keywords[w]);
    context->nearest[base + w] = v ? v : (base ? context->nearest[base - words + w] : 0);
  }
  const bool named = item->text[0] != 0 && (context->levels.empty() || context->levels.back().named);
  context->levels.push_back(SEARCHSCORESTR::Level{item, nullptr, named});
}

int32_t stkScoreSearchItem(GXHLISTITEM* item, SEARCHSCORESTR* context) {
  CloseLevelsAbove(item, context);
  auto& levels = context->levels;
  if (!item->text[0] || (!levels.empty() && !levels.back().named)) return -1;
  const size_t words = static_cast<size_t>(context->count);
  const size_t base = levels.empty() ? 0 : (levels.size() - 1) * words;
  int32_t sum = 0;
  for (size_t w = 0; w < words; ++w) {
    const int32_t v = stkMatchItem(item, context->keywords[w]);
    const int32_t value = v ? v * 2 : (levels.empty() ? 0 : context->nearest[base + w]);
    if (!value) return -1;
    sum += value;
  }
  // A hit: clearing the marks of the item and its ancestors copies them.
  GXHLISTITEM* hit = item;
  if (GXHLIST* result = context->result) {
    // Flags a copy gets from its children or loses in the search.
    constexpr uint16_t kNotCopied = uint16_t{GX_HLIST_HASCHILDREN} | uint16_t{GX_HLIST_MARKED};
    auto copyOf = [&](GXHLISTITEM* parent, GXHLISTITEM* source) {
      return gxAddHListItem(result, parent, source->text, source->data,
                            static_cast<uint16_t>(source->flags & ~kNotCopied), 0, source->icon, -1);
    };
    for (size_t d = 0; d < levels.size(); ++d) {
      if (levels[d].copy) continue;
      levels[d].copy = copyOf(d ? levels[d - 1].copy : nullptr, levels[d].item);
      if (!levels[d].copy) {
        context->failed = true;
        return -1;
      }
    }
    hit = copyOf(levels.empty() ? nullptr : levels.back().copy, item);
    if (!hit) {
      context->failed = true;
      return -1;
    }
  }
  if (sum > context->bestScore) {
    context->bestScore = sum;
    context->bestItem = hit;
  }
  return sum;
}

int32_t stkFilterHiddenItems(GXHLIST*, GXHLISTITEM* item, intptr_t dropHidden) {
  const auto* e = reinterpret_cast<const CATSTOCKENTRYSTR*>(item->data);
  if (e && e->head.kind == CATENTRY_STOCK && (e->directoryFlag & 1)) return 0;
  if (dropHidden && item->text[0] == u'$') return 0;
  return 1;
}

GXHLIST* stkSearchTree(const GXCHAR* text, int32_t inCategory) {
  GXHLIST* catalogue = TemplatesTree();
  if (!catalogue) return nullptr;
  if (g_topHit.empty()) g_topHit = LoadString(IDS_TOP_HIT, u"Top Hit");
  if (inCategory) stkListCategories(nullptr);
  const GXCHAR* key = inCategory ? g_category.c_str() : nullptr;
  StockTreeCache& cache = stkTreeCache();
  GXHLIST* cached = nullptr;
  if (cache.Find(catalogue, &cached, key, text) && cached) return cached;
  // The context is large (the text buffer): keep it off the stack.
  auto context = std::make_unique<SEARCHSCORESTR>();
  stkSplitKeywords(text, context.get());
  // What the search looks through: the result of a shorter text without
  // its "Top Hit" heading, the current category's items below its root
  // (hidden stocks and "$" items left out), or the whole catalogue.
  GXHLIST* source = catalogue;
  GXHLISTITEM* first = gxGetHListRoot(catalogue);
  GXHLISTFILTERPROC filter = nullptr;
  intptr_t filterUser = 0;
  const GXHLISTITEM* skip = nullptr;
  if (cached) {
    source = cached;
    first = gxGetHListRoot(cached);
    skip = gxFindHItemByName(cached, nullptr, g_topHit.c_str(), 0, 0);
  } else if (inCategory) {
    // The first root of the current category's name, as the category
    // lists show it (two roots may differ only in case).
    if (GXHLISTITEM* root = stkCurrentCategory(nullptr)) {
      first = root->firstChild;
      filter = stkFilterHiddenItems;
      filterUser = 1;
    }
  }
  // An empty tree with the source's flags, filled with the hits.
  GXHLIST* tree = gxClonePartialHList(source, nullptr, nullptr, 0);
  context->result = tree;
  if (tree && !CopyHits(source, first, filter, filterUser, skip, context.get())) {
    gxFreeHList(tree);
    tree = nullptr;
  }
  gxFreeHList(cached);
  if (!tree) return nullptr;
  GXHLISTITEM* best = context->bestItem;
  if (inCategory && best) {
    GXHLISTITEM* heading = gxAddHListItem(tree, nullptr, g_topHit.c_str(), 0, 2, 0, kTopHitIcon, 0);
    GXHLISTITEM* parent = heading ? gxAddHListItem(tree, heading, best->parent ? best->parent->text : u"", 0, 0, 0,
                                                   kTopHitIcon, -1)
                                  : nullptr;
    if (parent)
      gxAddHListItem(tree, parent, best->text, best->data, static_cast<uint16_t>(best->flags & ~GX_HLIST_MARKED), 0,
                     best->icon, -1);
  }
  cache.Add(tree, key, text);
  return tree;
}

int32_t catBuildTemplates(int32_t kind) {
  CATALOGSTR* c = catCatalogue(kind);
  const CATALOGSTR* stocks = catCatalogue(0);
  if (kind != 5 || !c) return 0;
  gxFreeHList(c->tree);
  stkTreeCache().Clear();
  c->tree = stocks && stocks->tree ? gxCloneHList(stocks->tree) : gxInitHList(1);
  if (!c->tree) return 0;
  const std::u16string outer = LoadString(IDS_TPL_ALL, u"- Templates");
  const CATALOGSTR* user = catCatalogue(1);
  const CATALOGSTR* online = catCatalogue(2);
  for (GXHLISTITEM* root = gxGetHListRoot(c->tree); root; root = root->nextSibling) {
    if (root->text[0] == u'$') continue;
    if (user && user->tree) catMergeTemplates(c->tree, user->tree, outer, LoadString(IDS_TPL_USER, u"- User Templates"), root);
    if (online && online->tree) catMergeTemplates(c->tree, online->tree, outer, LoadString(IDS_TPL_ONLINE, u"- Tarnwell"), root);
  }
  return 1;
}
