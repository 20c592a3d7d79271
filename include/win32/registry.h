// The registry calls the system makes, over a file-backed store of ours.
//
// Three hives: HKEY_CURRENT_USER in $XDG_CONFIG_HOME/korvaline/user.reg;
// HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT in machine.reg and classes.reg
// under the folder named by KV_SYSTEM_REGISTRY_DIR (none when unset: reads
// find nothing, writes are refused). Key names are backslash paths,
// case-insensitive and case-preserving; a null or empty value name is the
// key's default value. Values keep their type and exact bytes.
#pragma once

#include <string>

#include "win32/wintypes.h"

struct GXREGKEY;
typedef GXREGKEY* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

// Result codes.
#ifndef ERROR_SUCCESS
#define ERROR_SUCCESS 0
#endif
#ifndef ERROR_FILE_NOT_FOUND
#define ERROR_FILE_NOT_FOUND 2
#endif
#ifndef ERROR_ACCESS_DENIED
#define ERROR_ACCESS_DENIED 5
#endif
#ifndef ERROR_INVALID_HANDLE
#define ERROR_INVALID_HANDLE 6
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87
#endif
#ifndef ERROR_MORE_DATA
#define ERROR_MORE_DATA 234
#endif

// Value types.
#ifndef REG_NONE
#define REG_NONE 0
#endif
#ifndef REG_SZ
#define REG_SZ 1
#endif
#ifndef REG_EXPAND_SZ
#define REG_EXPAND_SZ 2
#endif
#ifndef REG_BINARY
#define REG_BINARY 3
#endif
#ifndef REG_DWORD
#define REG_DWORD 4
#endif
#ifndef REG_MULTI_SZ
#define REG_MULTI_SZ 7
#endif

// Access masks (accepted; the store does not restrict by them).
#ifndef KEY_QUERY_VALUE
#define KEY_QUERY_VALUE 0x0001
#endif
#ifndef KEY_SET_VALUE
#define KEY_SET_VALUE 0x0002
#endif
#ifndef KEY_CREATE_SUB_KEY
#define KEY_CREATE_SUB_KEY 0x0004
#endif
#ifndef KEY_ENUMERATE_SUB_KEYS
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#endif
#ifndef KEY_READ
#define KEY_READ 0x20019
#endif
#ifndef KEY_WRITE
#define KEY_WRITE 0x20006
#endif
#ifndef KEY_ALL_ACCESS
#define KEY_ALL_ACCESS 0xF003F
#endif

#ifndef REG_OPTION_NON_VOLATILE
#define REG_OPTION_NON_VOLATILE 0
#endif
#ifndef REG_CREATED_NEW_KEY
#define REG_CREATED_NEW_KEY 1
#endif
#ifndef REG_OPENED_EXISTING_KEY
#define REG_OPENED_EXISTING_KEY 2
#endif

#define KVREGAPI __attribute__((visibility("default")))

// Opens an existing key below hKey (a root or an open key); 2 when absent.
KVREGAPI LONG RegOpenKeyExW(HKEY hKey, const WCHAR* subKey, DWORD options, REGSAM sam,
                            PHKEY result);
// Opens the key, creating it and its missing parents; disposition (may be
// null) says which.
KVREGAPI LONG RegCreateKeyExW(HKEY hKey, const WCHAR* subKey, DWORD reserved, WCHAR* keyClass,
                              DWORD options, REGSAM sam, const void* security, PHKEY result,
                              DWORD* disposition);
// Reads a value: type and size (bytes) are filled when non-null; data null
// asks only for them; a buffer too small gives 234 and the size needed.
KVREGAPI LONG RegQueryValueExW(HKEY hKey, const WCHAR* name, DWORD* reserved, DWORD* type,
                               BYTE* data, DWORD* size);
KVREGAPI LONG RegSetValueExW(HKEY hKey, const WCHAR* name, DWORD reserved, DWORD type,
                             const BYTE* data, DWORD size);
KVREGAPI LONG RegDeleteValueW(HKEY hKey, const WCHAR* name);
KVREGAPI LONG RegCloseKey(HKEY hKey);
// Parses the text of a hive file as the store reads it and, when rewritten
// is given, gives it back in the form the store writes. Damaged lines are
// skipped as on reading; keys deeper than 512 levels or with paths longer
// than 16,383 units are refused (on creating them too: 87).
KVREGAPI LONG RegParseHiveText(const char* text, size_t size, std::string* rewritten);
