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

enum { STK_CATEGORY_UNITS = 128, STK_MAX_KEYWORDS = 126 };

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

// The keywords of a text: words of letters and digits, at most 126.
std::vector<std::u16string> stkSplitKeywords(const GXCHAR* text);
// 2 when keyword occurs in text as a whole word, 1 only inside words, 0 not.
int32_t stkMatchWord(const GXCHAR* text, const GXCHAR* keyword);
// Match value on an item: its name (3 inside a word, 4 whole), else for a
// stock entry its keywords or else its description (1 or 2); else 0.
int32_t stkMatchItem(GXHLISTITEM* item, const GXCHAR* keyword);
// The score of a leaf for the keywords: per keyword the match value of the
// item itself times 2, else of its nearest matching ancestor times 1; -1
// when some keyword matches neither.
int32_t stkItemScore(GXHLISTITEM* item, const std::vector<std::u16string>& keywords);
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
