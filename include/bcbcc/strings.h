// Small string classes of the core classes: one owned wide string, and a
// list of strings over the utility library's string list.
#pragma once

#include "bcbcc/bcdefs.h"
#include "gxmemman/strings.h"

class BCAPI CString {
 public:
  CString() = default;
  ~CString();
  CString(const CString&) = delete;
  CString& operator=(const CString&) = delete;
  // A copy of the text (null: an empty string).
  CString& operator=(GXCSTR text);
  GXCSTR GetStr() const { return text_; }

 private:
  GXSTR text_ = nullptr;
};

class BCAPI bcStrList {
 public:
  bcStrList();
  // Takes over the strings of the caller's record.
  explicit bcStrList(GXSTRLIST* list);
  virtual ~bcStrList();
  bcStrList(const bcStrList&) = delete;
  bcStrList& operator=(const bcStrList&) = delete;

  int32_t Add(GXCSTR text);
  // -1 inserts in sorted position; an index past the end appends.
  int32_t AddAt(GXCSTR text, int32_t index);
  void RemoveAt(int32_t index);
  void RemoveAll();
  int32_t GetIdx(GXCSTR text);
  GXCSTR GetItem(int32_t index) const;
  GXCSTR operator[](int32_t index) const { return GetItem(index); }
  int32_t Count() const;
  // The record's array of string pointers.
  GXSTR* GetList() const;
  // How many entries equal the text exactly (the second argument is not used).
  int32_t CountOccurences(GXCSTR text, int32_t n) const;

 private:
  GXSTRLIST* list_;
};
