// The small INI reader of the automation control (install lists, variant
// keys and the designer's bcdmap.ini): sections and keys matched without
// regard to ASCII case, the first of equal keys kept.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kvcd4control/control.h"

namespace kvc {

class KVCAPI Ini {
 public:
  bool Load(const std::string& path);
  bool Get(const std::string& section, const std::string& key, std::string* value) const;
  std::string GetString(const std::string& section, const std::string& key, const std::string& def) const;
  int32_t GetInt(const std::string& section, const std::string& key, int32_t def) const;
  bool HasSection(const std::string& section) const;
  // Section names (lower case) in file order.
  const std::vector<std::string>& Sections() const { return order_; }

 private:
  std::map<std::string, std::map<std::string, std::string>> sections_;
  std::vector<std::string> order_;
};

KVCAPI int32_t ParseDecimal(const std::string& text);
KVCAPI bool StartsNoCase(const std::u16string& s, const char* prefix);

}  // namespace kvc
