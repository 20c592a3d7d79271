// Helpers of the stock tests: stock files built with the stock file builder,
// byte patches, UTF-16 paths.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvos/utf.h"
#include "stockbuild.h"
#include "stocks/stocks.h"
#include "kvtest.h"

namespace stktest {

inline std::u16string U(const std::string& s) { return kvos::ToUtf16(s); }
inline std::string A(const GXCHAR* s) { return s ? kvos::ToUtf8(s) : std::string("<null>"); }

struct Built {
  std::vector<uint8_t> bytes;
  stockbuild::Layout layout;
};

inline Built Build(const std::string& text, uint32_t version = 0x50010, bool utf16 = true) {
  Built b;
  stockbuild::Description d;
  std::string error;
  EXPECT_TRUE(stockbuild::Parse(text, &d, &error)) << error;
  d.version = version;
  d.utf16 = utf16;
  EXPECT_TRUE(stockbuild::Write(d, &b.bytes, &error, &b.layout)) << error;
  return b;
}

inline std::string Save(const std::vector<uint8_t>& bytes, const std::string& folder, const std::string& name) {
  std::string path = folder + "/" + name;
  EXPECT_TRUE(kvtest::WriteFile(path, std::string(bytes.begin(), bytes.end())));
  return path;
}

inline void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  ASSERT_LE(at + 2, b.size());
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  ASSERT_LE(at + 4, b.size());
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t Get16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
inline uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Offsets inside a stored record at `rec` (one appearance).
inline size_t SheetAt(const std::vector<uint8_t>& b, size_t rec) {
  const uint32_t A = Get16(b, rec), P = Get16(b, rec + 2);
  return rec + 12 + A * (16 + 8 * P);
}
inline size_t PartAt(const std::vector<uint8_t>& b, size_t rec, uint32_t j) { return SheetAt(b, rec) + 22 + 46 * j; }

// Loads the record at `offset` of a file.
inline bool LoadAt(const std::string& path, uint32_t offset, LABELSTOCKSTR* s) {
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkMakeFileLoc(&file, U(path).c_str(), offset, 0);
  return loc && stkLoadStock(nullptr, file, loc, s);
}

// A stock with three parts and chained grids: part A has two chained grids
// (2 and 3 columns), part B one (4 columns), part C none.
inline const char* kChained = R"(
title Chained
stock Chained stock
  id 7100
  page 210mm 297mm
  sides 2
part A
  type TA
  size 10mm 10mm
  offset 1 2
chain
  grid 2 1
chain
  grid 3 1
part B
  type TB
  size 20mm 20mm
  hole 15mm 2
chain
  grid 4 1
part C
  type TC
  size 30mm 30mm
)";

}  // namespace stktest
