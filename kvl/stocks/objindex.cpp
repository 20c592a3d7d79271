// Ordered object index over a chain of design objects.
#include "stocks/objindex.h"

#include <vector>

#include "doc/objects.h"
#include "doc/objtypes.h"
#include "gxmemman/pool.h"

namespace {

// A text frame's fitting flags keep their high byte in heightMode: 0x10
// there is the frame's 0x1000 (the arrow keys move between frames), 0x20 its
// 0x2000 (Tab moves between frames). The navigation number is the first
// frame attribute word.
constexpr uint8_t kFrameNavigates = 0x30;
constexpr int kNavigationWord = 0;

// The link number a text frame carries (its place in the keyboard order);
// asking for it makes the frame take part in that order.
int32_t FrameKey(OBJECTSTR* object) {
  auto* frame = static_cast<TEXTFRAMESTR*>(object);
  frame->heightMode |= kFrameNavigates;
  return frame->attrWords[kNavigationWord];
}

}  // namespace

int32_t stkGroupKey(OBJECTSTR* firstChild) {
  // Groups nest; walk them with an explicit stack of member chains.
  int32_t best = 0;
  std::vector<OBJECTSTR*> chains;
  if (firstChild) chains.push_back(firstChild);
  while (!chains.empty()) {
    OBJECTSTR* o = chains.back();
    chains.pop_back();
    for (; o; o = o->next) {
      int32_t key = 0;
      if (o->type == OBJ_TEXTFRAME) {
        key = FrameKey(o);
      } else if (o->type == OBJ_GROUP) {
        // A nested group's key is its members' smallest: visit them too.
        if (static_cast<GROUPSTR*>(o)->firstMember) chains.push_back(static_cast<GROUPSTR*>(o)->firstMember);
      }
      if (key != 0 && (best == 0 || key < best)) best = key;
    }
  }
  return best;
}

int32_t stkChainKey(OBJECTSTR* object) {
  if (!object) return 0;
  if (object->type == OBJ_TEXTFRAME) return FrameKey(object);
  if (object->type == OBJ_GROUP) return stkGroupKey(static_cast<GROUPSTR*>(object)->firstMember);
  return 0;
}

OBJORDERNODESTR* stkInsertOrdered(OBJORDERNODESTR* first, OBJORDERNODESTR* node) {
  if (!node) return first;
  node->next = node->previous = nullptr;
  if (!first) return node;
  OBJORDERNODESTR* at = first;
  OBJORDERNODESTR* last = nullptr;
  for (; at; last = at, at = at->next) {
    if (at->key > node->key) break;
  }
  if (!at) {  // at the end
    last->next = node;
    node->previous = last;
    return first;
  }
  node->next = at;
  node->previous = at->previous;
  if (at->previous) at->previous->next = node;
  at->previous = node;
  return at == first ? node : first;
}

OBJORDERNODESTR* stkIndexChain(OBJECTSTR* first) {
  uint32_t count = 0;
  for (OBJECTSTR* o = first; o; o = o->next) {
    if (++count > 0xFFFFFFu) return nullptr;  // no real chain is that long
  }
  if (count == 0) return nullptr;
  auto* nodes = static_cast<OBJORDERNODESTR*>(vmAlloc(count * sizeof(OBJORDERNODESTR), 0));
  if (!nodes) return nullptr;
  OBJORDERNODESTR* head = nullptr;
  uint32_t i = 0;
  for (OBJECTSTR* o = first; o && i < count; o = o->next, ++i) {
    OBJORDERNODESTR* node = &nodes[i];
    node->object = o;
    node->block = nodes;
    node->key = stkChainKey(o);
    head = stkInsertOrdered(head, node);
  }
  return head;
}
