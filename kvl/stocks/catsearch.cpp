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

struct Score {
  const std::vector<std::u16string>* keywords;
  GXHLISTITEM* best = nullptr;
  int32_t bestScore = 0;
};

int32_t MarkItem(GXHLISTITEM* item, intptr_t) {
  item->flags |= GX_HLIST_MARKED;
  return 1;
}

int32_t ScoreItem(GXHLISTITEM* item, intptr_t user) {
  if (item->firstChild) return 1;
  auto* ctx = reinterpret_cast<Score*>(user);
  for (GXHLISTITEM* a = item; a; a = a->parent)
    if (!a->text[0]) return 1;
  const int32_t sum = stkItemScore(item, *ctx->keywords);
  if (sum < 0) return 1;  // not a hit: it stays marked
  for (GXHLISTITEM* a = item; a; a = a->parent) a->flags &= ~GX_HLIST_MARKED;
  if (sum > ctx->bestScore) {
    ctx->bestScore = sum;
    ctx->best = item;
  }
  return 1;
}

// Adds the leaves of source under root \ outer \ inner of target.
void MergeTemplates(GXHLIST* target, GXHLIST* source, const std::u16string& outer, const std::u16string& inner,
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
  GXHLIST* tree = nullptr;
  if (cached) {
    // Refine the result of a shorter text: its "Top Hit" heading goes.
    tree = gxCloneHList(cached);
    if (tree) {
      if (GXHLISTITEM* heading = gxFindHItemByName(tree, nullptr, g_topHit.c_str(), 0, 0))
        heading->flags |= GX_HLIST_MARKED;
      gxCleanHList(tree);
    }
    gxFreeHList(cached);
  } else if (inCategory) {
    // The first root of the current category's name, as the category
    // lists show it (two roots may differ only in case).
    GXHLISTITEM* root = stkCurrentCategory(nullptr);
    tree = root ? gxClonePartialHList(catalogue, root->firstChild, stkFilterHiddenItems, 1)
                : gxClonePartialHList(catalogue, gxGetHListRoot(catalogue), nullptr, 0);
  } else {
    tree = gxCloneHList(catalogue);
  }
  if (!tree) return nullptr;
  gxEnumHList(tree, MarkItem, 0, 0);
  Score score{&keywords};
  gxEnumHList(tree, ScoreItem, 0, reinterpret_cast<intptr_t>(&score));
  if (inCategory && score.best) {
    GXHLISTITEM* heading = gxAddHListItem(tree, nullptr, g_topHit.c_str(), 0, 2, 0, kTopHitIcon, 0);
    GXHLISTITEM* parent = heading ? gxAddHListItem(tree, heading, score.best->parent ? score.best->parent->text : u"",
                                                   0, 0, 0, kTopHitIcon, -1)
                                  : nullptr;
    if (parent)
      gxAddHListItem(tree, parent, score.best->text, score.best->data,
                     static_cast<uint16_t>(score.best->flags & ~GX_HLIST_MARKED), 0, score.best->icon, -1);
  }
  gxCleanHList(tree);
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
    if (user && user->tree) MergeTemplates(c->tree, user->tree, outer, LoadString(IDS_TPL_USER, u"- User Templates"), root);
    if (online && online->tree) MergeTemplates(c->tree, online->tree, outer, LoadString(IDS_TPL_ONLINE, u"- Tarnwell"), root);
  }
  return 1;
}
