// The tables part of the listing: the body read through the document
// store's own reader, then every format table and the main text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvddump {

void DumpTables(const std::vector<uint8_t>& bytes, size_t bodyAt, std::string* out);

// Appends one formatted line of any length and its line end to *out.
void Line(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace kvddump
