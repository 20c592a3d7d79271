// Readers of registry text values.
#include <cstring>
#include <vector>

#include "gxmemman/regvalue.h"
#include "gxmemman/strings.h"

namespace {
constexpr int32_t kNotText = 11;  // the value exists but holds no text
}

// Reads a text value into buffer (size in bytes, in and out). The text is
// always terminated: a buffer without room for text and terminator gives
// 234 and the bytes needed.
int32_t gxRegQueryValue(HKEY key, GXCSTR name, GXSTR buffer, uint32_t* size) {
  DWORD type = REG_NONE, bytes = 0;
  LONG rc = RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes);
  if (rc != ERROR_SUCCESS) return rc;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return kNotText;
  if (!size) return ERROR_INVALID_PARAMETER;
  std::vector<BYTE> data(bytes + 2);
  rc = RegQueryValueExW(key, name, nullptr, &type, data.data(), &bytes);
  if (rc != ERROR_SUCCESS) return rc;
  // The text ends at the first terminator or the end of the data.
  const uint32_t units = bytes / 2;
  uint32_t len = 0;
  for (; len < units; ++len) {
    char16_t c;
    std::memcpy(&c, data.data() + 2 * len, 2);
    if (!c) break;
  }
  const uint32_t need = (len + 1) * 2;
  if (!buffer || *size < need) {
    *size = need;
    return buffer ? ERROR_MORE_DATA : ERROR_SUCCESS;
  }
  std::memcpy(buffer, data.data(), size_t(len) * 2);
  buffer[len] = 0;
  *size = need;
  return ERROR_SUCCESS;
}

BOOL gxRegGetKeyValue(HKEY root, GXCSTR subkey, GXSTR buffer, int32_t size) {
  if (!buffer || size <= 0) return FALSE;
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    buffer[0] = 0;
    return FALSE;
  }
  uint32_t bytes = uint32_t(size) * 2;
  const int32_t rc = gxRegQueryValue(key, nullptr, buffer, &bytes);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) {
    buffer[0] = 0;
    return FALSE;
  }
  return TRUE;
}

BOOL gxGetBCDRegValue(const char16_t* name, int32_t* value) {
  if (!name || !value) return FALSE;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, GX_PROGRAM_REGKEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
  DWORD type = REG_NONE, number = 0, bytes = sizeof number;
  const LONG rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&number), &bytes);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_DWORD || bytes != sizeof number) return FALSE;
  *value = static_cast<int32_t>(number);
  return TRUE;
}
