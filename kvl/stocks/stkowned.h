// A guard for what the stock readers build: it frees its record with the
// record's own free function when it goes, unless released, so an early
// return can neither leak the record nor free it twice.
#pragma once

namespace stk {

template <typename T, auto Free>
class Owned {
 public:
  explicit Owned(T* p = nullptr) : p_(p) {}
  ~Owned() {
    if (p_) Free(p_);
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  T* get() const { return p_; }
  // Hands the record over to its new owner.
  T* release() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }

 private:
  T* p_;
};

}  // namespace stk
