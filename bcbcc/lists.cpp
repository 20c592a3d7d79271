// Linked lists shared between threads, and integer arrays.
#include "bcbcc/lists.h"

// Keeps a singly linked list of untyped pointers behind a recursive mutex, and wraps the gxIntList
// functions for integer arrays. The list's methods lock for themselves, and Lock and Unlock let a
// caller hold the same mutex across several calls. Entries leave in two ways: Remove and
// RemoveLast hand the pointer back undeleted, while Free and EmptyOut can pass it to the delete
// callback. The integer list has sorted operations, and CombineLists relies on that sorting to
// merge two lists in one pass.
bcLinkedList::bcLinkedList() = default;

bcLinkedList::~bcLinkedList() {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  EmptyOut();
}

// Because the mutex is recursive, the thread holding it can still call the other methods. Each
// Lock needs its own Unlock on the same thread.
int32_t bcLinkedList::Lock() {
  mutex_.lock();
  return 0;
}

void bcLinkedList::Unlock() { mutex_.unlock(); }

int32_t bcLinkedList::Add(void* entry) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  auto* node = new (std::nothrow) bcNode(entry);
  if (!node) return 0;
  if (tail_)
    tail_->SetNext(node);
  else
    head_ = node;
  tail_ = node;
  ++size_;
  return 1;
}

// Walks from the head, so the cost grows with the index. Null means out of range, or an entry
// whose data is null.
void* bcLinkedList::Get(int32_t index) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  if (index < 0) return nullptr;
  bcNode* node = head_;
  for (int32_t i = 0; node && i < index; ++i) node = node->GetNext();
  return node ? node->GetData() : nullptr;
}

void* bcLinkedList::Search(const void* key, BCCOMPAREFUNC compare) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  if (!compare) return nullptr;
  // The callback gets the key first and the entry second, and 0 means a match. After Free the
  // entries are null, so the callback must cope with that.
  for (bcNode* node = head_; node; node = node->GetNext())
    if (compare(key, node->GetData()) == 0) return node->GetData();
  return nullptr;
}

// Unlinks only the first node holding this pointer, so a duplicate stays in the list. The entry
// itself is not deleted and goes back to the caller.
void* bcLinkedList::Remove(void* entry) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  bcNode* before = nullptr;
  for (bcNode* node = head_; node; before = node, node = node->GetNext()) {
    if (node->GetData() != entry) continue;
    if (before)
      before->SetNext(node->GetNext());
    else
      head_ = node->GetNext();
    // When the last node goes, the tail steps back; for a sole node, before is null and the list
    // ends up empty.
    if (tail_ == node) tail_ = before;
    --size_;
    delete node;
    return entry;
  }
  return nullptr;
}

void* bcLinkedList::RemoveLast() {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  if (!tail_) return nullptr;
  bcNode* last = tail_;
  if (head_ == last) {
    head_ = tail_ = nullptr;
  } else {
    // Nodes have no back link, so the new tail is found by walking from the head.
    bcNode* node = head_;
    while (node->GetNext() != last) node = node->GetNext();
    node->SetNext(nullptr);
    tail_ = node;
  }
  --size_;
  void* entry = last->GetData();
  delete last;
  return entry;
}

// Deletes the entries whatever autoDelete_ says, but keeps the nodes and the size. The data is set
// to null so that a later EmptyOut does not delete it twice.
void bcLinkedList::Free() {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  for (bcNode* node = head_; node; node = node->GetNext()) {
    if (delete_ && node->GetData()) delete_(node->GetData());
    node->SetData(nullptr);
  }
}

void bcLinkedList::EmptyOut() {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  bcNode* node = head_;
  // The list is detached before the callbacks run, so one that calls back into the list finds it
  // empty.
  head_ = tail_ = nullptr;
  size_ = 0;
  while (node) {
    bcNode* next = node->GetNext();
    if (autoDelete_ && delete_ && node->GetData()) delete_(node->GetData());
    delete node;
    node = next;
  }
}

bcIntList::bcIntList() = default;

bcIntList::~bcIntList() { gxIntListFree(&list_); }

int32_t bcIntList::Add(int32_t value) { return gxIntListAdd(&list_, value); }

int32_t bcIntList::AddIndexed(int32_t index, int32_t value) {
  // An index outside 0 to count appends: with 3 values, -1 and 9 both become 3.
  if (index < 0 || index > list_.count) index = list_.count;
  return gxIntListAddIndexed(&list_, value, index);
}

int32_t bcIntList::AddSorted(int32_t value) { return gxIntListAddSorted(&list_, value); }

int32_t bcIntList::FindSorted(int32_t value) const {
  return gxIntListFindSorted(const_cast<GXINTLIST*>(&list_), value);
}

void bcIntList::Clear() { gxIntListFree(&list_); }

// Steps a cursor kept in the object and returns 0 at the end. Clear does not rewind it.
int32_t bcIntList::Enum(int32_t* out) {
  if (enum_ < 0 || enum_ >= list_.count) return 0;
  if (out) *out = list_.values[enum_];
  ++enum_;
  return 1;
}

// Both inputs must be in ascending order, and result must be a separate list, since it is emptied
// before the inputs are read. The return value tells only whether result holds anything, so an
// empty intersection gives 0, just like a null argument.
int32_t bcIntList::CombineLists(INTLIST_COMBINE_VAL how, bcIntList* result, bcIntList* other) {
  if (!result || !other) return 0;
  result->Clear();
  const int32_t n = GetCount(), m = other->GetCount();
  int32_t i = 0, j = 0;
  if (how == INTLIST_INTERSECT) {
    // The smaller side advances until the values meet: 1,3,5 with 3,5,7 gives 3,5.
    while (i < n && j < m) {
      const int32_t a = GetItem(i), b = other->GetItem(j);
      if (a == b) {
        result->Add(a);
        ++i, ++j;
      } else if (a < b) {
        ++i;
      } else {
        ++j;
      }
    }
  } else if (how == INTLIST_UNION) {
    int32_t previous = -1;
    while (i < n && j < m) {
      const int32_t a = GetItem(i), b = other->GetItem(j);
      if (a == b) {
        if (a != previous) result->Add(a);
        previous = a;
        ++i, ++j;
      } else if (a < b) {
        result->Add(a);
        previous = a;
        ++i;
      } else {
        result->Add(b);
        previous = b;
        ++j;
      }
    }
    // At most one list has values left here, and they are appended in order: 1,3 with 3,4 adds 1
    // and 3 above, then 4.
    for (; i < n; ++i) result->Add(GetItem(i));
    for (; j < m; ++j) result->Add(other->GetItem(j));
  }
  return result->GetCount() > 0 ? 1 : 0;
}
