// Template categories, the templates catalogue's builder and keyword search.
#include "stocks/catsearch.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"
#include "stocks/treecache.h"

namespace {

enum { IDS_TOP_HIT = 1957, IDS_TPL_ALL = 1845, IDS_TPL_USER = 1844, IDS_TPL_ONLINE = 1843 };
enum { kSearchUnits = 4096 };
constexpr int32_t kTopHitIcon = 1142;

std::u16string g_category;
std::u16string g_topHit;

std::u16string LoadString(uint32_t id, const char16_t* fallback) {
  GXCHAR buffer[512] = {};
  if (gxLoadString(nullptr, id, buffer, 512) <= 0) return fallback;
  return buffer;
}

char16_t Fold(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

bool SameIgnoringCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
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

// Case-insensitive search of sub in s (ASCII letters folded).
const GXCHAR* FindIgnoringCase(const GXCHAR* s, const std::u16string& sub) {
  if (sub.empty()) return nullptr;
  for (; *s; ++s) {
    size_t i = 0;
    while (i < sub.size() && s[i] && Fold(s[i]) == Fold(sub[i])) ++i;
    if (i == sub.size()) return s;
  }
  return nullptr;
}

// The hits of a search: the leaves of the tree a clone of first and its
// following siblings would give (what the filter refuses and `skip` left
// out with their children, so an item whose children are all left out is a
// leaf), scored as stkItemScore scores them, each copied into result under
// copies of its ancestors, in tree order. Only the hits and their
// ancestors are copied, not the whole catalogue; and each level keeps, per
// keyword, the value of its nearest matching ancestor, so that a category
// is matched once rather than again for every leaf below it. *best is the
// copy of the first leaf with the highest score above 0. False when no
// memory.
bool CopyHits(GXHLIST* source, GXHLISTITEM* first, GXHLISTFILTERPROC filter, intptr_t user, const GXHLISTITEM* skip,
              const std::vector<std::u16string>& keywords, GXHLIST* result, GXHLISTITEM** best) {
  *best = nullptr;
  struct Level {
    GXHLISTITEM* source;
    GXHLISTITEM* copy;  // null until a hit below it is copied
    bool named;         // neither the item nor an ancestor has an empty name
  };
  const size_t words = keywords.size();
  std::vector<Level> levels;
  // Per level and keyword: the match value of the level's item, else of
  // its nearest ancestor that matches; 0 when none does.
  std::vector<int32_t> nearest;
  int32_t bestScore = 0;
  auto kept = [&](GXHLISTITEM* item) { return item != skip && (!filter || filter(source, item, user)); };
  // Flags a copy gets from its children or loses in the search.
  constexpr uint16_t kNotCopied = uint16_t{GX_HLIST_HASCHILDREN} | uint16_t{GX_HLIST_MARKED};
  auto copyOf = [&](GXHLISTITEM* parent, GXHLISTITEM* item) {
    return gxAddHListItem(result, parent, item->text, item->data,
                          static_cast<uint16_t>(item->flags & ~kNotCopied), 0,
                          item->icon, -1);
  };
  GXHLISTITEM* item = first;
  for (;;) {
    while (item && !kept(item)) item = item->nextSibling;
    if (!item) {
      if (levels.empty()) break;
      item = levels.back().source->nextSibling;
      levels.pop_back();
      nearest.resize(levels.size() * words);
      continue;
    }
    const bool named = item->text[0] != 0 && (levels.empty() || levels.back().named);
    GXHLISTITEM* child = item->firstChild;
    while (child && !kept(child)) child = child->nextSibling;
    if (child) {
      const size_t base = nearest.size();
      nearest.resize(base + words);
      for (size_t w = 0; w < words; ++w) {
        const int32_t v = stkMatchItem(item, keywords[w].c_str());
        nearest[base + w] = v ? v : (base ? nearest[base - words + w] : 0);
      }
      levels.push_back(Level{item, nullptr, named});
      item = child;
      continue;
    }
    if (named) {
      const size_t base = levels.empty() ? 0 : (levels.size() - 1) * words;
      int32_t sum = 0;
      for (size_t w = 0; w < words && sum >= 0; ++w) {
        const int32_t v = stkMatchItem(item, keywords[w].c_str());
        const int32_t value = v ? v * 2 : (levels.empty() ? 0 : nearest[base + w]);
        sum = value ? sum + value : -1;
      }
      if (sum >= 0) {
        for (size_t d = 0; d < levels.size(); ++d) {
          if (levels[d].copy) continue;
          levels[d].copy = copyOf(d ? levels[d - 1].copy : nullptr, levels[d].source);
          if (!levels[d].copy) return false;
        }
        GXHLISTITEM* copy = copyOf(levels.empty() ? nullptr : levels.back().copy, item);
        if (!copy) return false;
        if (sum > bestScore) {
          bestScore = sum;
          *best = copy;
        }
      }
    }
    item = item->nextSibling;
  }
  return true;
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

std::vector<std::u16string> stkSplitKeywords(const GXCHAR* text) {
  std::vector<std::u16string> words;
  if (!text) return words;
  std::u16string buffer = text;
  if (buffer.size() > kSearchUnits - 1) buffer.resize(kSearchUnits - 1);
  std::u16string word;
  for (size_t i = 0; i <= buffer.size(); ++i) {
    if (i < buffer.size() && IsAlnum(buffer[i])) {
      word.push_back(buffer[i]);
      continue;
    }
    if (!word.empty()) {
      if (words.size() + 2 >= 128) break;
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

int32_t stkMatchWord(const GXCHAR* text, const GXCHAR* keyword) {
  if (!text || !keyword || !keyword[0]) return 0;
  const std::u16string key = keyword;
  int32_t result = 0;
  for (const GXCHAR* at = FindIgnoringCase(text, key); at; at = FindIgnoringCase(at + key.size(), key)) {
    const bool startOk = at == text || !IsAlnum(at[-1]);
    const GXCHAR after = at[key.size()];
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

int32_t stkItemScore(GXHLISTITEM* item, const std::vector<std::u16string>& keywords) {
  int32_t sum = 0;
  for (const std::u16string& word : keywords) {
    int32_t value = 0;
    for (GXHLISTITEM* a = item; a && !value; a = a->parent) {
      if (const int32_t v = stkMatchItem(a, word.c_str())) value = v * (a == item ? 2 : 1);
    }
    if (!value) return -1;
    sum += value;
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
  const std::vector<std::u16string> keywords = stkSplitKeywords(text);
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
  GXHLISTITEM* best = nullptr;
  if (tree && !CopyHits(source, first, filter, filterUser, skip, keywords, tree, &best)) {
    gxFreeHList(tree);
    tree = nullptr;
  }
  gxFreeHList(cached);
  if (!tree) return nullptr;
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
