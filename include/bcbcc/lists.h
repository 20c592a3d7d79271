// Lists of the core classes: a linked list of untyped entries that threads
// may share, its node, and an integer array with sorted insertion.
#pragma once

#include <mutex>
#include <new>

#include "bcbcc/bcdefs.h"
#include "gxmemman/strings.h"

class BCAPI bcNode {
 public:
  bcNode() = default;
  explicit bcNode(void* data) : data_(data) {}
  void* GetData() const { return data_; }
  void SetData(void* data) { data_ = data; }
  bcNode* GetNext() const { return next_; }
  void SetNext(bcNode* node) { next_ = node; }

 private:
  bcNode* next_ = nullptr;
  void* data_ = nullptr;
};

typedef void (*BCDELETEFUNC)(void* entry);
typedef int32_t (*BCCOMPAREFUNC)(const void* key, const void* entry);

// Every operation but GetSize, GetHead, SetDeleteFunc and SetAutoDelete
// holds the list's lock for its run; a thread may hold it across several
// with Lock and Unlock.
class BCAPI bcLinkedList {
 public:
  bcLinkedList();
  ~bcLinkedList();
  bcLinkedList(const bcLinkedList&) = delete;
  bcLinkedList& operator=(const bcLinkedList&) = delete;

  void SetDeleteFunc(BCDELETEFUNC function) { delete_ = function; }
  void SetAutoDelete(bool on) { autoDelete_ = on; }
  // 0 when the lock was taken.
  int32_t Lock();
  void Unlock();

  int32_t Add(void* entry);
  void* Get(int32_t index);
  void* operator[](int32_t index) { return Get(index); }
  int32_t GetSize() const { return size_; }
  bcNode* GetHead() const { return head_; }
  void* Search(const void* key, BCCOMPAREFUNC compare);
  // The entry is the caller's afterwards.
  void* Remove(void* entry);
  void* RemoveLast();
  // Hands every entry to the delete function and keeps null entries.
  void Free();
  void EmptyOut();

 private:
  BCDELETEFUNC delete_ = nullptr;
  bcNode* head_ = nullptr;
  bcNode* tail_ = nullptr;
  int32_t size_ = 0;
  bool autoDelete_ = true;
  std::recursive_mutex mutex_;
};

enum INTLIST_COMBINE_VAL : int32_t { INTLIST_INTERSECT = 0, INTLIST_UNION = 1 };

class BCAPI bcIntList {
 public:
  bcIntList();
  ~bcIntList();
  bcIntList(const bcIntList&) = delete;
  bcIntList& operator=(const bcIntList&) = delete;

  int32_t GetCount() const { return list_.count; }
  int32_t GetItem(int32_t index) const { return list_.values[index]; }
  int32_t operator[](int32_t index) const { return GetItem(index); }
  int32_t Add(int32_t value);
  int32_t AddIndexed(int32_t index, int32_t value);
  int32_t AddSorted(int32_t value);
  int32_t FindSorted(int32_t value) const;
  void Clear();
  void ResetEnum() { enum_ = 0; }
  int32_t Enum(int32_t* out);
  int32_t CombineLists(INTLIST_COMBINE_VAL how, bcIntList* result, bcIntList* other);

 private:
  GXINTLIST list_{};
  int32_t enum_ = 0;
};
