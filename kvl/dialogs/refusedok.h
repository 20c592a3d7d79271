// Dialogs whose OK can be refused show the dialog again after the
// message. A dialog that comes back confirmed with exactly the values it
// was refused with (no one changed anything, as when the dialog service
// answers for an absent user) is taken as cancelled, so that a refusal
// never repeats without end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gxwin/gxwin.h"

struct DLGVALUESSTR {
  std::vector<int64_t> values;
  std::vector<std::u16string> texts;
  bool operator==(const DLGVALUESSTR&) const = default;
};

inline DLGVALUESSTR dlgItemValues(const GXGENDIALOGSTR* items, int32_t count) {
  DLGVALUESSTR v;
  for (int32_t i = 0; items && i < count; ++i) {
    v.values.push_back(items[i].value);
    v.texts.push_back(items[i].text ? std::u16string(items[i].text) : std::u16string());
  }
  return v;
}
