// Integer properties by key.
#include "bcbcc/property.h"

namespace {

// Keeps integers by key in a list that deletes its entries; lookups go through a probe carrying
// just the key, and SetInt overwrites a found entry before it would add one, while a missing key
// reads as 0.
void DeleteProperty(void* entry) { delete static_cast<bcProperty*>(entry); }

int32_t CompareKey(const void* key, const void* entry) {
  return static_cast<const bcProperty*>(entry)->Compare(*static_cast<const bcProperty*>(key));
}

}  // namespace

bcPropertyList::bcPropertyList() { list_.SetDeleteFunc(DeleteProperty); }

bcProperty* bcPropertyList::Find(int32_t key) {
  bcProperty probe;
  probe.SetKey(key);
  return static_cast<bcProperty*>(list_.Search(&probe, CompareKey));
}

void bcPropertyList::SetInt(int32_t key, int32_t value) {
  if (bcProperty* found = Find(key)) {
    found->SetInt(value);
    return;
  }
  auto* property = new (std::nothrow) bcProperty;
  if (!property) return;
  property->SetKey(key);
  property->SetInt(value);
  // The list owns the entry only once the add succeeds.
  if (!list_.Add(property)) delete property;
}

int32_t bcPropertyList::GetInt(int32_t key) {
  const bcProperty* found = Find(key);
  return found ? found->GetInt() : 0;
}
