// kvddump: a readable listing of a label document: the container's head,
// version header and directory, the body's head and slots, and the format
// tables and main text the body holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvddump {

// Lists the document held in bytes (named name in the listing). Returns
// false when the container head cannot be read; the listing then says why.
bool Dump(const std::string& name, const std::vector<uint8_t>& bytes, std::string* out);

}  // namespace kvddump
