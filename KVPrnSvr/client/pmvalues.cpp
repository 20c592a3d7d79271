// The value helpers and the status text both sides of the print manager use.
#include <algorithm>

#include "kvprnsvr/pm.h"

namespace pm {

std::u16string pmTextToStatus(const std::u16string& text, int32_t capacity) {
  std::u16string out;
  if (capacity <= 0) return out;
  // One place of the capacity is kept for a terminator: a capacity of 8 gives at most 7 units.
  const size_t limit = static_cast<size_t>(capacity) - 1;
  for (char16_t c : text) {
    if (out.size() >= limit) break;
    // Dropping the carriage return makes a CR LF pair one separator.
    if (c == u'\r') continue;
    if (c == u'\n') {
      // The separator takes 3 units and is written when at least one more fits behind it. With
      // capacity 8, "abc\ndef" has 4 left and gives "abc - d", while "abcd\nef" has 3 left and
      // stops at "abcd".
      if (limit - out.size() < 4) break;
      out += u" - ";
      continue;
    }
    out += c;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Value helpers.

HRESULT pmStringListToVariant(const std::u16string* list, int32_t count, PMVARIANT* out) {
  if (!out) return PM_E_INVALIDARG;
  *out = PMVARIANT{};
  // A null list gives an empty value whatever the count is. A list with count 0 gives an array of
  // no texts instead, which has a type.
  if (!list) return PM_S_OK;
  if (count < 0) return PM_E_INVALIDARG;
  try {
    out->texts.assign(list, list + count);
  } catch (...) {
    *out = PMVARIANT{};
    return PM_E_OUTOFMEMORY;
  }
  out->vt = PM_VT_ARRAY | PM_VT_BSTR;
  return PM_S_OK;
}

HRESULT pmVariantToStringList(const PMVARIANT& value, std::vector<std::u16string>* out) {
  if (!out) return PM_E_INVALIDARG;
  out->clear();
  // An empty value reads as an empty list, so a submitter need not send one. pmVariantToInts does
  // not allow this.
  if (value.vt == PM_VT_EMPTY) return PM_S_OK;
  if (value.vt != (PM_VT_ARRAY | PM_VT_BSTR)) return PM_E_INVALIDARG;
  try {
    *out = value.texts;
  } catch (...) {
    return PM_E_OUTOFMEMORY;
  }
  return PM_S_OK;
}

HRESULT pmIntsToVariant(const int32_t* values, int32_t count, PMVARIANT* out) {
  // A null pointer is accepted with a count of 0 and yields an empty array.
  if (!out || count < 0 || (!values && count)) return PM_E_INVALIDARG;
  *out = PMVARIANT{};
  try {
    out->ints.assign(values, values + count);
  } catch (...) {
    return PM_E_OUTOFMEMORY;
  }
  // Set last, so a value whose copy failed does not claim to hold numbers.
  out->vt = PM_VT_ARRAY | PM_VT_I4;
  return PM_S_OK;
}

HRESULT pmVariantToInts(const PMVARIANT& value, std::vector<int32_t>* out) {
  if (!out) return PM_E_INVALIDARG;
  out->clear();
  if (value.vt != (PM_VT_ARRAY | PM_VT_I4)) return PM_E_INVALIDARG;
  *out = value.ints;
  return PM_S_OK;
}

HRESULT pmBlockToVariant(const uint8_t* bytes, uint32_t length, PMVARIANT* out) {
  if (!out || (!bytes && length)) return PM_E_INVALIDARG;
  *out = PMVARIANT{};
  try {
    out->bytes.assign(bytes, bytes + length);
  } catch (...) {
    return PM_E_OUTOFMEMORY;
  }
  out->vt = PM_VT_ARRAY | PM_VT_UI1;
  return PM_S_OK;
}

HRESULT pmVariantToBlock(const PMVARIANT& value, uint8_t* buffer, uint32_t length) {
  // The size must match exactly: 8 bytes do not go into a buffer of 12. The buffer is untouched on
  // failure.
  if (value.vt != (PM_VT_ARRAY | PM_VT_UI1) || value.bytes.size() != length || (!buffer && length))
    return PM_E_INVALIDARG;
  if (length) std::copy(value.bytes.begin(), value.bytes.end(), buffer);
  return PM_S_OK;
}

HRESULT pmAccessBlock(const PMVARIANT& value, const uint8_t** bytes, uint32_t* length) {
  // Hands out a pointer into the value's own storage without copying, so it holds just while the
  // value lives and its bytes are not changed.
  if (!bytes || !length || value.vt != (PM_VT_ARRAY | PM_VT_UI1)) return PM_E_INVALIDARG;
  *bytes = value.bytes.data();
  *length = static_cast<uint32_t>(value.bytes.size());
  return PM_S_OK;
}

}  // namespace pm
