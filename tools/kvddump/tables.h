// The tables part of the listing: the body read through the document
// store's own reader, then every format table and the main text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvddump {

void DumpTables(const std::vector<uint8_t>& bytes, size_t bodyAt, std::string* out);

}  // namespace kvddump
