// Basic Windows-shaped types used across the system.
//
// Widths follow the 32-bit contract of the stored formats: BOOL, LONG, DWORD
// and friends are 32-bit here even though `long` is 64-bit on this platform.
// Message parameters and results are pointer-sized. Window handles are
// 32-bit ids (never addresses), so they can cross process boundaries.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t UINT;
typedef int32_t INT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef int32_t HRESULT;
typedef char16_t WCHAR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// A 32-bit handle of its own type: 0 is none; compares and tests like a
// pointer handle (h == nullptr, !h) but is never an address.
template <typename Tag>
struct GXHandle32 {
  uint32_t id = 0;
  constexpr GXHandle32() = default;
  constexpr GXHandle32(std::nullptr_t) {}
  explicit constexpr GXHandle32(uint32_t v) : id(v) {}
  constexpr explicit operator bool() const { return id != 0; }
  friend constexpr bool operator==(GXHandle32 a, GXHandle32 b) { return a.id == b.id; }
  friend constexpr bool operator==(GXHandle32 a, std::nullptr_t) { return a.id == 0; }
  friend constexpr bool operator<(GXHandle32 a, GXHandle32 b) { return a.id < b.id; }
};

struct GXWindowTag;
typedef GXHandle32<GXWindowTag> HWND;

// Module ("instance") handles are native pointers to a loaded module's
// record (its resource table among other things).
struct GXMODULE;
typedef GXMODULE* HINSTANCE;
typedef GXMODULE* HMODULE;

struct RECT {
  LONG left, top, right, bottom;
};
struct POINT {
  LONG x, y;
};
struct SIZE {
  LONG cx, cy;
};

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};

// 100-nanosecond intervals since 1601-01-01 UTC, as two 32-bit halves.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

struct SYSTEMTIME {
  WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};

#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define MAKELONG(a, b) ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))

#define MAX_PATH 260
