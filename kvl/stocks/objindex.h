// Ordered object index: the objects of a chain in the order of the link
// numbers they already carry, so that objects of a template written by an
// older version can be numbered again in their old order.
#pragma once

#include <cstdint>

struct OBJECTSTR;

// One node per object; every node of an index lives in one allocation
// whose start each node keeps, so the whole index is freed from any node
// (vmFree(node->block)).
struct OBJORDERNODESTR {
  OBJORDERNODESTR* next;
  OBJORDERNODESTR* previous;
  OBJECTSTR* object;
  void* block;
  int32_t key;
};

// The key of an object: a text frame's link number, its navigation number
// (asking for it also sets the frame's navigation flags 0x1000 and 0x2000),
// a group's smallest non-zero member key, 0 for every other object.
int32_t stkChainKey(OBJECTSTR* object);
// The key of a group whose first member is given.
int32_t stkGroupKey(OBJECTSTR* firstChild);
// Inserts node before the first node whose key is greater; answers the new
// first node.
OBJORDERNODESTR* stkInsertOrdered(OBJORDERNODESTR* first, OBJORDERNODESTR* node);
// The index of the chain from first (followed through the next links),
// sorted by key with equal keys in chain order; null for an empty chain or
// no memory.
OBJORDERNODESTR* stkIndexChain(OBJECTSTR* first);
