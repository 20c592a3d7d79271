// Keyword search of the templates catalogue: splitting, matching, scoring,
// the "Top Hit" heading, refinement from a cached prefix, and categories.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"
#include "stocks/catsearch.h"
#include "stocks/treecache.h"

namespace {

std::string A(const char16_t* s) { return s ? kvos::ToUtf8(s) : std::string("<null>"); }

std::string Shape(GXHLISTITEM* first) {
  std::string out;
  for (GXHLISTITEM* e = first; e; e = e->nextSibling) {
    if (!out.empty()) out += ",";
    out += A(e->text);
    if (e->firstChild) out += "[" + Shape(e->firstChild) + "]";
  }
  return out;
}

TEST(Keywords, SplitAtEveryNonAlphanumeric) {
  struct Case {
    const char16_t* text;
    const char* words;
  } cases[] = {
      {u"cd label", "cd|label"}, {u"cd-label", "cd|label"}, {u"  --!?", ""},
      {u"Étiquette CD", "Étiquette|CD"}, {u"a1,,b2", "a1|b2"}, {nullptr, ""},
  };
  auto context = std::make_unique<SEARCHSCORESTR>();
  for (const Case& c : cases) {
    const int32_t count = stkSplitKeywords(c.text, context.get());
    std::string joined;
    int32_t listed = 0;
    for (; context->keywords[listed]; ++listed) joined += (joined.empty() ? "" : "|") + A(context->keywords[listed]);
    EXPECT_EQ(joined, c.words) << A(c.text);
    EXPECT_EQ(listed, count) << A(c.text);
  }
  std::u16string many;
  for (int i = 0; i < 200; ++i) many += u"w ";
  EXPECT_EQ(stkSplitKeywords(many.c_str(), context.get()), STK_MAX_KEYWORDS);
  EXPECT_EQ(context->keywords[STK_MAX_KEYWORDS], nullptr);
  // Only the first 4095 characters are read: a word across that end is cut.
  std::u16string longText(4090, u' ');
  longText += u"abcdefghij";
  ASSERT_EQ(stkSplitKeywords(longText.c_str(), context.get()), 1);
  EXPECT_EQ(A(context->keywords[0]), "abcde");
}

TEST(Keywords, WholeWordBeatsPartial) {
  struct Case {
    const char16_t* text;
    const char16_t* keyword;
    int32_t match;
  } cases[] = {
      {u"CD Labels", u"label", 1},   {u"CD Labels", u"cd", 2},       {u"labels and label", u"LABEL", 2},
      {u"DVD", u"cd", 0},            {u"x-cd", u"cd", 2},            {u"cdx", u"cd", 1},
      {u"", u"cd", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(stkMatchWord(c.text, c.keyword), c.match) << A(c.text) << "/" << A(c.keyword);
}

// A templates catalogue built by hand:
//   CD[Discs[CD Labels, Jewel Case, Other, Hidden label]], DVD[Case Insert],
//   $Quick[Q1,Q2]
// with "Other" a stock entry whose keywords say "label".
class Search : public ::testing::Test {
 protected:
  void SetUp() override {
    catDefine(catCatalogue(0), 0);
    catDefine(catCatalogue(5), 5);
    stocks_ = catCatalogue(0);
    stocks_->tree = gxInitHList(1);
    c_ = catCatalogue(5);
    c_->tree = gxInitHList(1);
    GXHLISTITEM* cd = gxAddHListItem(c_->tree, gxAddHListItem(c_->tree, nullptr, u"CD", 0, 0, 0, 0, -1), u"Discs", 0,
                                     0, 0, 0, -1);
    gxAddHListItem(c_->tree, cd, u"CD Labels", Stock(nullptr, false), 0, 0, 0, -1);
    gxAddHListItem(c_->tree, cd, u"Jewel Case", Stock(nullptr, false), 0, 0, 0, -1);
    gxAddHListItem(c_->tree, cd, u"Other", Stock(u"label sheet", false), 0, 0, 0, -1);
    gxAddHListItem(c_->tree, cd, u"Hidden label", Stock(nullptr, true), 0, 0, 0, -1);
    GXHLISTITEM* dvd = gxAddHListItem(c_->tree, nullptr, u"DVD", 0, 0, 0, 0, -1);
    gxAddHListItem(c_->tree, dvd, u"Case Insert", Stock(nullptr, false), 0, 0, 0, -1);
    GXHLISTITEM* quick = gxAddHListItem(c_->tree, nullptr, u"$Quick", 0, 0, 0, 0, -1);
    gxAddHListItem(c_->tree, quick, u"Q1", 0, 0, 0, 0, -1);
    gxAddHListItem(c_->tree, quick, u"Q2", 0, 0, 0, 0, -1);
    stkSetCurrentCategory(u"cd");
  }
  void TearDown() override {
    stkTreeCache().Clear();
    catDefine(c_, 5);
    catDefine(stocks_, 0);
  }
  intptr_t Stock(const char16_t* keywords, bool hidden) {
    auto* e = static_cast<CATSTOCKENTRYSTR*>(vpAlloc(gxHListPool(stocks_->tree), sizeof(CATSTOCKENTRYSTR)));
    e->head.kind = CATENTRY_STOCK;
    e->directoryFlag = hidden ? 1 : 0;
    if (keywords) {
      const uint32_t bytes = static_cast<uint32_t>((std::char_traits<char16_t>::length(keywords) + 1) * 2);
      catPoolAppend(stocks_, 3, bytes, keywords);  // the room before the text stays unread
      e->keywords = catPoolAppend(stocks_, 3, bytes, keywords);
    }
    return reinterpret_cast<intptr_t>(e);
  }
  std::string Run(const char16_t* text, int32_t inCategory) {
    GXHLIST* tree = stkSearchTree(text, inCategory);
    const std::string shape = tree ? Shape(gxGetHListRoot(tree)) : "<none>";
    gxFreeHList(tree);
    return shape;
  }
  CATALOGSTR* stocks_ = nullptr;
  CATALOGSTR* c_ = nullptr;
};

TEST_F(Search, ResultsKeepTheCategoriesOfHits) {
  struct Case {
    const char16_t* text;
    int32_t inCategory;
    const char* shape;
  } cases[] = {
      // Whole catalogue: no heading; a hit keeps its ancestors.
      {u"cd label", 0, "CD[Discs[CD Labels,Other,Hidden label]]"},
      {u"case", 0, "CD[Discs[Jewel Case]],DVD[Case Insert]"},
      {u"q1", 0, "$Quick[Q1]"},
      {u"nothing", 0, ""},
      // Current category: searched below its root, hidden stocks and "$"
      // items left out, the best item under "Top Hit" with its parent's name.
      {u"cd label", 1, "Top Hit[Discs[CD Labels]],Discs[CD Labels]"},
      {u"case", 1, "Top Hit[Discs[Jewel Case]],Discs[Jewel Case]"},
      {u"", 1, "Discs[CD Labels,Jewel Case,Other]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.text, c.inCategory), c.shape) << A(c.text) << " " << c.inCategory;
}

TEST_F(Search, ScoresOwnNameTwiceAncestorsOnce) {
  GXHLISTITEM* cd = gxGetHListRoot(c_->tree);
  GXHLISTITEM* labels = cd->firstChild->firstChild;
  GXHLISTITEM* other = labels->nextSibling->nextSibling;
  struct Match {
    GXHLISTITEM* item;
    const char16_t* keyword;
    int32_t value;
  } matches[] = {
      {labels, u"label", 3}, {labels, u"cd", 4}, {other, u"label", 2},  // its keywords text: whole word
      {other, u"sheets", 0}, {cd, u"cd", 4},     {other, u"cd", 0},
  };
  for (const Match& m : matches) EXPECT_EQ(stkMatchItem(m.item, m.keyword), m.value) << A(m.keyword);
  struct Score {
    GXHLISTITEM* item;
    const char16_t* text;
    int32_t score;
  } scores[] = {
      {labels, u"cd label", 14},   // label 3 x 2 (inside a word) + cd 4 x 2
      {other, u"cd label", 8},     // label 2 x 2 from its keywords + cd 4 x 1 from the category
      {other, u"discs", 4},        // the nearest ancestor that matches
      {other, u"cd dvd", -1},      // a keyword found nowhere: no hit
      {labels, u"", 0},
  };
  // Scored as the search scores an item: below its marked ancestors.
  auto score = [](GXHLISTITEM* item, const char16_t* text) {
    auto context = std::make_unique<SEARCHSCORESTR>();
    stkSplitKeywords(text, context.get());
    std::vector<GXHLISTITEM*> ancestors;
    for (GXHLISTITEM* a = item->parent; a; a = a->parent) ancestors.insert(ancestors.begin(), a);
    for (GXHLISTITEM* a : ancestors) stkMarkSearchItem(a, context.get());
    return stkScoreSearchItem(item, context.get());
  };
  for (const Score& k : scores) EXPECT_EQ(score(k.item, k.text), k.score) << A(k.item->text) << "/" << A(k.text);
}

TEST_F(Search, TiesKeepTheFirstVisited) {
  GXHLISTITEM* cd = gxGetHListRoot(c_->tree);
  gxAddHListItem(c_->tree, cd->firstChild, u"Jewel Case", Stock(nullptr, false), 0, 0, 0, -1);
  GXHLIST* tree = stkSearchTree(u"jewel", 1);
  ASSERT_TRUE(tree);
  GXHLISTITEM* best = gxGetHListRoot(tree)->firstChild->firstChild;
  EXPECT_EQ(best->data, cd->firstChild->firstChild->nextSibling->data);
  gxFreeHList(tree);
}

TEST_F(Search, LongerTextStartsFromTheCachedResult) {
  GXHLIST* ca = stkSearchTree(u"ca", 1);
  ASSERT_TRUE(ca);
  EXPECT_EQ(Shape(gxGetHListRoot(ca)), "Top Hit[Discs[Jewel Case]],Discs[Jewel Case]");
  GXHLIST* again = stkSearchTree(u"ca", 1);
  EXPECT_EQ(again, ca);  // the same text: the cached tree itself
  gxFreeHList(again);
  // An item added to the catalogue since is not in the cached result, so a
  // refined search, which starts from that result, does not find it.
  gxAddHListItem(c_->tree, gxGetHListRoot(c_->tree)->firstChild, u"Cassette", Stock(nullptr, false), 0, 0, 0, -1);
  GXHLIST* cas = stkSearchTree(u"cas", 1);
  ASSERT_TRUE(cas);
  EXPECT_NE(cas, ca);
  EXPECT_EQ(Shape(gxGetHListRoot(cas)), "Top Hit[Discs[Jewel Case]],Discs[Jewel Case]");  // one heading
  gxFreeHList(cas);
  gxFreeHList(ca);
}

TEST_F(Search, CurrentCategoryAndHiddenRoot) {
  stkSetCurrentCategory(u"Nope");
  std::vector<std::u16string> list;
  stkListCategories(&list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(A(stkGetCurrentCategory()), "CD");
  stkSetCurrentCategory(u"$quick");  // a hidden root's name is kept
  stkListCategories(nullptr);
  EXPECT_EQ(A(stkGetCurrentCategory()), "$quick");
  GXHLIST* tree = nullptr;
  EXPECT_EQ(A(stkCurrentCategory(&tree)->text), "$Quick");
  EXPECT_EQ(tree, c_->tree);
  EXPECT_EQ(A(stkHiddenRootItem(1)->text), "Q2");
  EXPECT_EQ(stkHiddenRootItem(2), nullptr);
  catDefine(c_, 5);
  EXPECT_EQ(stkHiddenRoot(), nullptr);
  EXPECT_EQ(stkSearchTree(u"cd", 0), nullptr);
}

// Two roots whose names differ only in case: the category the lists show
// (the first root of that name) is the one searched, with its "Top Hit".
TEST_F(Search, CategorySearchUsesTheRootTheListsShow) {
  GXHLISTITEM* mini = gxAddHListItem(c_->tree, gxAddHListItem(c_->tree, nullptr, u"Cd", 0, 0, 0, 0, -1), u"Mini", 0,
                                     0, 0, 0, -1);
  gxAddHListItem(c_->tree, mini, u"Mini CD Labels", Stock(nullptr, false), 0, 0, 0, -1);
  stkSetCurrentCategory(u"cd");
  ASSERT_EQ(A(stkCurrentCategory(nullptr)->text), "CD");
  struct Case {
    const char16_t* text;
    const char* shape;
  } cases[] = {
      {u"", "Discs[CD Labels,Jewel Case,Other]"},
      {u"label", "Top Hit[Discs[CD Labels]],Discs[CD Labels,Other]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.text, 1), c.shape) << A(c.text);
}

// A category whose every child the category search leaves out is a leaf
// of what it searches, scored by its own name; the whole catalogue keeps
// its children. Hits keep their data, icon and flags (not the search's
// mark), and only items with children in the result say they have some.
TEST_F(Search, HitsKeepTheirItemsAndLeftOutChildren) {
  GXHLISTITEM* discs = gxGetHListRoot(c_->tree)->firstChild;
  GXHLISTITEM* secret = gxAddHListItem(c_->tree, discs, u"Secret", 0, 0, 0, 0, -1);
  gxAddHListItem(c_->tree, secret, u"Hidden sheet", Stock(nullptr, true), 0, 0, 0, -1);
  struct Case {
    const char16_t* text;
    int32_t inCategory;
    const char* shape;
  } cases[] = {
      {u"secret", 1, "Top Hit[Discs[Secret]],Discs[Secret]"},
      {u"secret", 0, "CD[Discs[Secret[Hidden sheet]]]"},
      {u"sheet", 1, "Top Hit[Discs[Other]],Discs[Other]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.text, c.inCategory), c.shape) << A(c.text) << " " << c.inCategory;

  GXHLISTITEM* labels = discs->firstChild;
  labels->flags |= GX_HLIST_OPENED | 0x100 | GX_HLIST_MARKED;
  labels->icon = 77;
  discs->flags |= GX_HLIST_OPENED;
  GXHLIST* tree = stkSearchTree(u"cd labels", 0);
  ASSERT_TRUE(tree);
  GXHLISTITEM* cd = gxGetHListRoot(tree);
  ASSERT_TRUE(cd && cd->firstChild && cd->firstChild->firstChild);
  GXHLISTITEM* hit = cd->firstChild->firstChild;
  EXPECT_EQ(A(hit->text), "CD Labels");
  EXPECT_EQ(hit->data, labels->data);
  EXPECT_EQ(hit->icon, 77);
  EXPECT_EQ(hit->flags, GX_HLIST_OPENED | 0x100);
  EXPECT_EQ(cd->flags, GX_HLIST_HASCHILDREN);
  EXPECT_EQ(cd->firstChild->flags, int32_t(GX_HLIST_OPENED) | int32_t(GX_HLIST_HASCHILDREN));
  gxFreeHList(tree);
}

TEST(TemplatesCatalogue, TemplatesUnderEveryVisibleRoot) {
  CATALOGSTR* stocks = catCatalogue(0);
  CATALOGSTR* user = catCatalogue(1);
  catDefine(stocks, 0);
  catDefine(user, 1);
  catDefine(catCatalogue(2), 2);
  stocks->tree = gxInitHList(1);
  gxAddHListItem(stocks->tree, gxAddHListItem(stocks->tree, nullptr, u"CD", 0, 0, 0, 0, -1), u"S", 7, 0, 0, 0, -1);
  gxAddHListItem(stocks->tree, nullptr, u"$Quick", 0, 0, 0, 0, -1);
  user->tree = gxInitHList(1);
  gxAddHListItem(user->tree, gxAddHListItem(user->tree, nullptr, u"Templates", 0, 0, 0, 0, -1), u"My label", 9, 0, 0,
                 1139, -1);
  ASSERT_EQ(catBuildTemplates(5), 1);
  CATALOGSTR* t = catCatalogue(5);
  EXPECT_EQ(Shape(gxGetHListRoot(t->tree)), "CD[S,- Templates[- User Templates[My label]]],$Quick");
  EXPECT_EQ(gxGetHListItemByName(t->tree, u"CD\\- Templates\\- User Templates\\My label", 0, 0)->data, 9);
  EXPECT_EQ(catBuildTemplates(4), 0);
  catDefine(t, 5);
  catDefine(user, 1);
  catDefine(stocks, 0);
}

}  // namespace

// Keywords typed with other letters' case than the catalogue's names are
// found whatever the script: matching ignores case as the utility library's
// string search does (letters beyond ASCII included).
TEST(Keywords, CaseIsIgnoredBeyondAscii) {
  struct Case {
    const char16_t* text;
    const char16_t* keyword;
    int32_t match;
  } cases[] = {
      {u"Étiquette CD", u"étiquette", 2},
      {u"étiquettes", u"ÉTIQUETTE", 1},
      {u"Ümschlag", u"ümschlag", 2},
      {u"ΔΙΣΚΟΙ", u"δισκοι", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(stkMatchWord(c.text, c.keyword), c.match) << A(c.text) << "/" << A(c.keyword);
}

// The search restated from its rules, compared with stkSearchTree over
// random catalogues and keyword texts: which leaves are hits (every keyword
// found on the item, counted twice, or on its nearest matching ancestor,
// counted once; no empty name on the way up), which ancestors stay, and
// which item is the "Top Hit" (the first with the highest score above 0).
// Each text is also searched after one of its prefixes, so that the result
// refined from the cached tree must be the same as a fresh one.
TEST_F(Search, AgreesWithItsRulesOverRandomCataloguesAndTexts) {
  const char16_t* vocab[] = {u"cd", u"CD", u"dvd", u"label", u"Labels", u"case", u"Jewel", u"cdx", u"x-cd", u"sheet"};
  const char16_t* separators[] = {u" ", u"-", u",", u"  "};
  std::mt19937 rng(20261214);
  auto pick = [&](int32_t n) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(n)); };
  auto words = [&](int32_t most) {
    std::u16string out;
    const int32_t n = pick(most + 1);
    for (int32_t i = 0; i < n; ++i) {
      if (i) out += separators[pick(4)];
      out += vocab[pick(10)];
    }
    return out;
  };
  auto isAlnum = [](char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; };
  auto matchWord = [&](const std::u16string& text, const std::u16string& key) {
    int32_t found = 0;
    for (size_t at = 0; at + key.size() <= text.size(); ++at) {
      size_t i = 0;
      while (i < key.size() && lower(text[at + i]) == lower(key[i])) ++i;
      if (i < key.size()) continue;
      const bool before = at == 0 || !isAlnum(text[at - 1]);
      const bool after = at + key.size() == text.size() || !isAlnum(text[at + key.size()]);
      if (before && after) return 2;
      found = 1;
    }
    return found;
  };
  auto split = [&](const std::u16string& text) {
    std::vector<std::u16string> out;
    std::u16string word;
    for (size_t i = 0; i <= text.size(); ++i) {
      if (i < text.size() && isAlnum(text[i])) {
        word += text[i];
      } else if (!word.empty()) {
        out.push_back(word);
        word.clear();
      }
    }
    return out;
  };

  for (int32_t round = 0; round < 300; ++round) {
    stkTreeCache().Clear();
    gxFreeHList(c_->tree);
    c_->tree = gxInitHList(1);
    std::map<intptr_t, std::u16string> keywordsOf;
    std::map<intptr_t, bool> hiddenOf;
    std::function<void(GXHLISTITEM*, int32_t)> grow = [&](GXHLISTITEM* parent, int32_t depth) {
      const int32_t n = parent ? pick(4) : 1 + pick(3);
      for (int32_t i = 0; i < n; ++i) {
        std::u16string name = pick(12) ? words(2) : u"";
        if (!parent && i > 0 && !pick(4)) name = u"$" + name;
        if (parent && name.empty() && pick(2)) name = vocab[pick(10)];
        if (!parent && i == 0 && name.empty()) name = u"Root";
        const bool leaf = depth >= 3 || !pick(3);
        intptr_t data = 0;
        if (leaf && pick(4)) {
          const std::u16string keys = pick(2) ? words(3) : u"";
          const bool hidden = !pick(5);
          data = Stock(keys.empty() ? nullptr : keys.c_str(), hidden);
          keywordsOf[data] = keys;
          hiddenOf[data] = hidden;
        }
        GXHLISTITEM* item = gxAddHListItem(c_->tree, parent, name.c_str(), data, 0, 0, 0, -1);
        ASSERT_TRUE(item);
        if (!leaf) grow(item, depth + 1);
      }
    };
    grow(nullptr, 0);
    if (HasFatalFailure()) return;
    GXHLISTITEM* first = gxGetHListRoot(c_->tree);
    stkSetCurrentCategory(first->text);

    const std::u16string text = words(3);
    for (int32_t inCategory = 0; inCategory < 2; ++inCategory) {
      const std::vector<std::u16string> keys = split(text);
      auto kept = [&](GXHLISTITEM* e) {
        if (!inCategory) return true;
        if (e->text[0] == u'$') return false;
        return !(e->data && hiddenOf[e->data]);
      };
      auto matchItem = [&](GXHLISTITEM* e, const std::u16string& key) {
        if (const int32_t m = matchWord(e->text, key)) return m + 2;
        if (!e->data) return 0;
        return matchWord(keywordsOf[e->data], key);
      };
      int32_t bestScore = 0;
      std::string bestShape;
      // The expected shape of items and their kept siblings, with path the
      // searched ancestors of item (nearest last).
      std::function<std::string(GXHLISTITEM*, std::vector<GXHLISTITEM*>&)> expect =
          [&](GXHLISTITEM* e, std::vector<GXHLISTITEM*>& path) {
            std::string out;
            for (; e; e = e->nextSibling) {
              if (!kept(e)) continue;
              GXHLISTITEM* child = e->firstChild;
              while (child && !kept(child)) child = child->nextSibling;
              std::string part;
              if (child) {
                path.push_back(e);
                const std::string below = expect(child, path);
                path.pop_back();
                if (!below.empty()) part = A(e->text) + "[" + below + "]";
              } else {
                bool named = e->text[0] != 0;
                for (GXHLISTITEM* a : path) named = named && a->text[0] != 0;
                int32_t sum = 0;
                for (const std::u16string& key : keys) {
                  int32_t value = matchItem(e, key) * 2;
                  for (size_t d = path.size(); !value && d > 0; --d) value = matchItem(path[d - 1], key);
                  sum = value && sum >= 0 ? sum + value : -1;
                }
                if (named && sum >= 0) {
                  part = A(e->text);
                  if (sum > bestScore) {
                    bestScore = sum;
                    bestShape = "Top Hit[" + (path.empty() ? std::string() : A(path.back()->text)) + "[" + part + "]]";
                  }
                }
              }
              if (!part.empty()) out += (out.empty() ? "" : ",") + part;
            }
            return out;
          };
      std::vector<GXHLISTITEM*> path;
      GXHLISTITEM* start = inCategory ? stkCurrentCategory(nullptr)->firstChild : first;
      std::string want = expect(start, path);
      if (inCategory && bestScore > 0) want = bestShape + (want.empty() ? "" : ",") + want;

      stkTreeCache().Clear();
      EXPECT_EQ(Run(text.c_str(), inCategory), want) << "fresh, round " << round << ": " << A(text.c_str());
      stkTreeCache().Clear();
      const std::u16string prefix = text.substr(0, static_cast<size_t>(pick(static_cast<int32_t>(text.size()) + 1)));
      GXHLIST* before = stkSearchTree(prefix.c_str(), inCategory);
      gxFreeHList(before);
      EXPECT_EQ(Run(text.c_str(), inCategory), want)
          << "after \"" << A(prefix.c_str()) << "\", round " << round << ": " << A(text.c_str());
    }
    if (HasFailure()) return;
  }
}
