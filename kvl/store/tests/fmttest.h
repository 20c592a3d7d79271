// A document with format tables for the format tests, and byte helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/sectionfmt.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxwin/colortab.h"
#include "gxwin/gxtest.h"
#include "store/fmtrecords.h"
#include "text/fmttables.h"
#include "store/tests/sampledoc.h"
#include "doc/document.h"

namespace fmttest {

// The address of a temporary for the length of a call.
template <typename T>
const T* Ptr(const T& t) {
  return &t;
}

using Bytes = std::vector<uint8_t>;

// A zeroed document with its first pool, reading and writing the current
// body version (8.3, UTF-16): the sample document's fixture.
struct Doc : sampledoc::Document {
  DOCUMENTSTR* operator->() { return &d; }
  DOCUMENTSTR* get() { return &d; }
};

// Appends a zeroed entry to a table and returns it.
template <typename T>
T& Add(Doc& doc, DOCTABLE<T>& table) {
  return sampledoc::Append(doc.get(), table);
}

// "0a 0b ff" -> bytes (spaces ignored).
inline Bytes Hex(const std::string& text) {
  Bytes out;
  std::string digits;
  for (char c : text)
    if (!isspace(static_cast<unsigned char>(c))) digits += c;
  for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

// A UTF-16 name of `units` units, little-endian, zero-padded.
inline Bytes Name16(const std::u16string& name, size_t units) {
  Bytes out(units * 2, 0);
  for (size_t i = 0; i < name.size() && i < units; ++i) {
    out[2 * i] = static_cast<uint8_t>(name[i]);
    out[2 * i + 1] = static_cast<uint8_t>(name[i] >> 8);
  }
  return out;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Runs a record writer on a memory stream and returns its bytes.
template <typename Writer>
Bytes Written(Doc& doc, Writer writer, int32_t* result = nullptr) {
  GXFILE mem = gxOpen(nullptr, "wm");
  int32_t r = writer(doc.get(), mem);
  if (result) *result = r;
  int32_t len = gxTell(mem);
  gxSeek(mem, 0, 0);
  Bytes b(static_cast<size_t>(len));
  if (len > 0) gxRead(b.data(), 1, static_cast<uint32_t>(len), mem);
  gxClose(mem);
  return b;
}

// Runs a record reader over bytes.
template <typename Reader>
int32_t ReadFrom(Doc& doc, Reader reader, int32_t count, const Bytes& bytes) {
  GXFILE mem = gxOpenMem(bytes.data(), static_cast<uint32_t>(bytes.size()));
  int32_t r = reader(doc.get(), count, mem);
  gxClose(mem);
  return r;
}

// The sixteen fixed colours of a document.
inline void AddFixedColours(Doc& doc) {
  static const uint32_t kRgb[16] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
                                    0x808080, 0xC0C0C0, 0x000080, 0x008000, 0x800000, 0x008080, 0x808000, 0x800080};
  for (uint32_t rgb : kRgb) {
    GXCOLORTAB& c = Add(doc, doc->colours);
    c.rgb = rgb;
    gxGetColorName(c.name, 30, rgb);
  }
}

}  // namespace fmttest
