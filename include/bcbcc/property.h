// Integer-keyed lists of integer values (the parameters of a picture
// effect).
#pragma once

#include "bcbcc/lists.h"

class BCAPI bcProperty {
 public:
  int32_t GetKey() const { return key_; }
  void SetKey(int32_t key) { key_ = key; }
  int32_t GetInt() const { return value_; }
  void SetInt(int32_t value) { value_ = value; }
  // 0 when the keys are equal.
  int32_t Compare(const bcProperty& other) const { return key_ - other.key_; }

 private:
  int32_t key_ = 0;
  int32_t value_ = 0;
};

class BCAPI bcPropertyList {
 public:
  bcPropertyList();
  ~bcPropertyList() = default;
  bcPropertyList(const bcPropertyList&) = delete;
  bcPropertyList& operator=(const bcPropertyList&) = delete;

  void SetInt(int32_t key, int32_t value);
  // 0 for a key never set.
  int32_t GetInt(int32_t key);
  int32_t GetCount() const { return list_.GetSize(); }

 private:
  bcProperty* Find(int32_t key);
  bcLinkedList list_;
};
