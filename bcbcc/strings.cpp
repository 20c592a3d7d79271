// One owned wide string, and string lists.
#include "bcbcc/strings.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "gxmemman/pool.h"
#include "kvos/utf.h"

// Wraps the library's strings and string lists in owning objects: CString holds one copied string,
// bcStrList a list header whose contents it frees. That header is null if its allocation failed,
// so the list methods test it and answer -1, null or 0.
CString::~CString() { vmFree(text_); }

CString& CString::operator=(GXCSTR text) {
  vmFree(text_);
  text_ = nullptr;
  const size_t n = text ? kvos::U16Len(text) : 0;
  // Null text is stored as an empty string; text_ stays null only if the allocation fails.
  text_ = static_cast<GXSTR>(vpAlloc(nullptr, uint32_t((n + 1) * sizeof(GXCHAR))));
  if (!text_) return *this;
  if (n) std::memcpy(text_, text, n * sizeof(GXCHAR));
  text_[n] = 0;
  return *this;
}

bcStrList::bcStrList() : list_(static_cast<GXSTRLIST*>(std::calloc(1, sizeof(GXSTRLIST)))) {}

bcStrList::bcStrList(GXSTRLIST* list) : bcStrList() {
  // Only the header is copied, so the strings now belong to this object, whose destructor frees
  // them.
  if (list_ && list) *list_ = *list;
}

bcStrList::~bcStrList() {
  if (list_) gxStrListFree(list_);
  std::free(list_);
}

int32_t bcStrList::Add(GXCSTR text) { return list_ && text ? gxStrListAdd(list_, text) : -1; }

int32_t bcStrList::AddAt(GXCSTR text, int32_t index) {
  return list_ && text ? gxStrListAddIndexed(list_, text, index) : -1;
}

void bcStrList::RemoveAt(int32_t index) {
  if (list_ && index >= 0 && uint32_t(index) < list_->count) gxStrListRemove(list_, index);
}

void bcStrList::RemoveAll() {
  if (!list_) return;
  gxStrListFree(list_);
  *list_ = GXSTRLIST{};
}

int32_t bcStrList::GetIdx(GXCSTR text) { return list_ && text ? gxStrListGetIdx(list_, text) : -1; }

GXCSTR bcStrList::GetItem(int32_t index) const {
  return list_ && index >= 0 && uint32_t(index) < list_->count ? list_->index[index] : nullptr;
}

int32_t bcStrList::Count() const { return list_ ? int32_t(list_->count) : 0; }

GXSTR* bcStrList::GetList() const { return list_ ? list_->index : nullptr; }

int32_t bcStrList::CountOccurences(GXCSTR text, int32_t) const {
  if (!list_ || !text) return 0;
  const std::u16string_view wanted(text);
  int32_t n = 0;
  for (uint32_t i = 0; i < list_->count; ++i)
    if (list_->index[i] && std::u16string_view(list_->index[i]) == wanted) ++n;
  return n;
}
