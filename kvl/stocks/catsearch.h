// Template categories and keyword search over the templates catalogue:
// the current category, the hidden quick-pick root, and result trees of
// keyword searches (kept by the stock tree cache, so that typing one more
// character refines the previous result).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gxmemman/gxbase.h"

struct GXHLIST;
struct GXHLISTITEM;

enum { STK_CATEGORY_UNITS = 128, STK_MAX_KEYWORDS = 126, STK_SEARCH_UNITS = 4096 };

// The current category (a root name of the templates catalogue).
void stkSetCurrentCategory(const GXCHAR* name);
const GXCHAR* stkGetCurrentCategory();

// Adds the name of every root not beginning with "$" to list (when given);
// when no root at all has the current category's name, the current
// category becomes the first visible root's name.
void stkListCategories(std::vector<std::u16string>* list);
// The root named like the current category (ignoring case), else the first
// root; outTree receives the templates catalogue tree.
GXHLISTITEM* stkCurrentCategory(GXHLIST** outTree);
// The first root beginning with "$" (the quick-pick root), and its child n.
GXHLISTITEM* stkHiddenRoot();
GXHLISTITEM* stkHiddenRootItem(int32_t n);

// The scoring context of one search: the keywords (null-terminated), the
// best item and its score, and what the walk over the starting tree keeps.
// Items are marked until a hit clears their mark; clearing a mark copies
// the item into the result tree, so the items still marked are the ones
// never copied and the result needs no cleaning afterwards.
struct SEARCHSCORESTR {
  const GXCHAR* keywords[STK_MAX_KEYWORDS + 1] = {};
  GXHLISTITEM* bestItem = nullptr;  // in the result tree when there is one
  int32_t bestScore = 0;
  int32_t count = 0;  // number of keywords
  // The search text, cut into the keywords in place.
  GXCHAR text[STK_SEARCH_UNITS] = {};
  // Where cleared items are copied (none: nothing is copied).
  GXHLIST* result = nullptr;
  // The marked items whose children are being scored, outermost first:
  // each with its copy once a hit cleared its mark, and whether it and its
  // ancestors all have names.
  struct Level {
    GXHLISTITEM* item;
    GXHLISTITEM* copy;
    bool named;
  };
  std::vector<Level> levels;
  // Per open level and keyword: the match value of the level's item, else
  // of its nearest matching ancestor, 0 when none matches; so that a
  // category is matched once, not again for every item below it.
  std::vector<int32_t> nearest;
  bool failed = false;  // a copy could not be made
};

// The first character of text that is not a letter or digit (of any
// script), or its terminator.
GXCHAR* stkNextSeparator(GXCHAR* text);
// Copies text (at most 4095 characters) into the context and cuts it into
// keywords: words of letters and digits, at most 126. Answers their number.
int32_t stkSplitKeywords(const GXCHAR* text, SEARCHSCORESTR* context);
// 2 when keyword occurs in text as a whole word, 1 only inside words, 0 not.
int32_t stkMatchWord(const GXCHAR* text, const GXCHAR* keyword);
// Match value on an item: its name (3 inside a word, 4 whole), else for a
// stock entry its keywords or else its description (1 or 2); else 0.
int32_t stkMatchItem(GXHLISTITEM* item, const GXCHAR* keyword);
// Marks an item that has children: its children are scored next, and it
// stays out of the result unless one of them is a hit. Levels of the
// context that are not its ancestors are closed first.
void stkMarkSearchItem(GXHLISTITEM* item, SEARCHSCORESTR* context);
// Scores an item without children below the marked levels of the context:
// per keyword the match value of the item itself times 2, else of its
// nearest matching ancestor times 1. A hit (every keyword matched) clears
// the marks of the item and its ancestors, copying them into the result,
// and becomes the best item when its score is above the best so far.
// Answers the score, -1 when the item is no hit or has an unnamed level.
int32_t stkScoreSearchItem(GXHLISTITEM* item, SEARCHSCORESTR* context);
// Filter of partial clones: 0 for a hidden stock entry, and with dropHidden
// for an item whose name begins with "$".
int32_t stkFilterHiddenItems(GXHLIST* list, GXHLISTITEM* item, intptr_t dropHidden);
// The result tree of a keyword search of the templates catalogue (whole, or
// the current category with a "Top Hit" heading); null without the
// catalogue. The caller releases it with gxFreeHList.
GXHLIST* stkSearchTree(const GXCHAR* text, int32_t inCategory);

// Own builder of the templates catalogue: a copy of the stocks tree with
// the user and online templates under every visible root.
int32_t catBuildTemplates(int32_t kind);
