// Growable pointer arrays.
//
// A growable array of pointers to objects of one type, optionally guarded
// by a critical section that every operation holds from start to end. The array never
// destroys its elements: the code that holds the list creates and frees them.
// Memory comes from the general-purpose heap, not from the pools.
#pragma once

#include <cstdlib>
#include <cstring>
#include <new>

#include "gxmemman/gxbase.h"

class GXCriticalSection;  // gxmemman/thread.h, included below

// Lock is a template parameter only so that the critical section, whose
// header uses these arrays, may be defined after this template.
template <typename T, typename Lock = GXCriticalSection>
class GXPtrArray {
 public:
  explicit GXPtrArray(bool withLock = false) {
    if (withLock) lock_ = new (std::nothrow) Lock;
  }
  ~GXPtrArray() { destroy(); }
  GXPtrArray(const GXPtrArray&) = delete;
  GXPtrArray& operator=(const GXPtrArray&) = delete;

  // Appends; returns the new element's index, -1 when memory is short.
  int32_t add(T* element) {
    Guard g(lock_);
    if (count_ >= capacity_) {
      const int64_t cap = (int64_t(count_ + 1) / step_ + 1) * step_;
      if (cap >= (int64_t(1) << 30)) return -1;
      auto** items = static_cast<T**>(std::malloc(size_t(cap) * sizeof(T*)));
      if (!items) return -1;
      if (count_) std::memcpy(items, items_, size_t(count_) * sizeof(T*));
      std::free(items_);
      items_ = items;
      capacity_ = int32_t(cap);
    }
    items_[count_] = element;
    return count_++;
  }

  int32_t count() const {
    Guard g(lock_);
    return count_;
  }

  // No range check: the caller stays below count().
  T* at(int32_t index) const {
    Guard g(lock_);
    return items_[index];
  }

  int32_t indexOf(const T* element) const {
    Guard g(lock_);
    for (int32_t i = 0; i < count_; ++i)
      if (items_[i] == element) return i;
    return -1;
  }

  // Removes the entry (not the element); 1, or 0 for an index out of range.
  int32_t removeAt(int32_t index) {
    Guard g(lock_);
    if (index < 0 || index >= count_) return 0;
    std::memmove(items_ + index, items_ + index + 1, size_t(count_ - index - 1) * sizeof(T*));
    --count_;
    return 1;
  }

  int32_t remove(const T* element) {
    Guard g(lock_);
    return removeAt(indexOf(element));
  }

  void removeAll() {
    Guard g(lock_);
    count_ = 0;
  }

  // Removes every entry and frees the item array and the lock.
  void destroy() {
    {
      Guard g(lock_);
      count_ = 0;
      capacity_ = 0;
      std::free(items_);
      items_ = nullptr;
    }
    delete lock_;
    lock_ = nullptr;
  }

  int32_t capacity() const {
    Guard g(lock_);
    return capacity_;
  }

 private:
  struct Guard {
    explicit Guard(Lock* m) : m_(m) {
      if (m_) m_->Enter();
    }
    ~Guard() {
      if (m_) m_->Leave();
    }
    Lock* m_;
  };

  T** items_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  int32_t step_ = 16;
  Lock* lock_ = nullptr;
  int32_t owning_ = 0;  // never set: elements belong to the holder
};

#include "gxmemman/thread.h"  // GXCriticalSection
