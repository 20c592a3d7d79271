// The importer support library: named text fields, lists of texts and of
// integers, and the path functions every importer shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#define MMUTILS_API __attribute__((visibility("default")))

// Path texts hold at most this many characters with the terminator.
enum : int32_t { MMUTILS_PATH_CCH = 256 };

// The named text fields of a track or playlist. Names are kept as the
// pointers the caller gave (constants that outlive the object); values are
// copies.
class MMUTILS_API CBcdMMFieldValues {
 public:
  CBcdMMFieldValues();
  ~CBcdMMFieldValues();
  CBcdMMFieldValues(const CBcdMMFieldValues&) = delete;
  CBcdMMFieldValues& operator=(const CBcdMMFieldValues& other);

  // The field named name (ignoring case); a missing one is added with an
  // empty value when create is set; else -1.
  int32_t FindField(const char16_t* name, bool create);
  bool GetFieldSize(const char16_t* name, uint32_t* size);
  void SetField(const char16_t* name, const char16_t* value);
  // The stored value or null; valid until the field is set again.
  const char16_t* GetField(const char16_t* name);
  // Copies the value with its terminator when it fits in capacity
  // characters; false (buffer untouched) when absent or too long.
  bool GetField(const char16_t* name, char16_t* buffer, uint32_t capacity);

 private:
  std::vector<const char16_t*>* names_;
  std::vector<char16_t*>* values_;
};

// A list of texts, optionally kept in order: ignoring case, then by code
// unit, so two entries compare equal only when identical.
class MMUTILS_API CBcdMMStrList {
 public:
  CBcdMMStrList();
  ~CBcdMMStrList();
  CBcdMMStrList(const CBcdMMStrList&) = delete;
  CBcdMMStrList& operator=(const CBcdMMStrList& other);

  int32_t AddString(const char16_t* text);
  int32_t AddString(int32_t index, const char16_t* text);  // unsorted lists only; else -1
  const char16_t* GetString(int32_t index);                // null outside the list
  int32_t GetCount();
  int32_t GetIdx(const char16_t* text);
  bool HasString(const char16_t* text);
  void SortList();
  void SetSorted(bool sorted);
  void VerifyList();
  void Free();

  // The list's order: negative, 0 or positive.
  static int Compare(const char16_t* a, const char16_t* b);

 private:
  std::vector<char16_t*>* strings_;
  bool sorted_;
};

// A list of integers with an enumeration cursor.
class MMUTILS_API CBcdMMIntList {
 public:
  CBcdMMIntList();
  ~CBcdMMIntList();
  CBcdMMIntList(const CBcdMMIntList&) = delete;
  CBcdMMIntList& operator=(const CBcdMMIntList& other);

  int32_t GetItem(int32_t index);  // 0 outside the list
  void ResetEnum();
  bool Enum(int32_t* value);
  int32_t AddIndexed(int32_t index, int32_t value);
  // Inserts before the first greater value: equal values keep their order.
  int32_t AddSorted(int32_t value);
  int32_t Add(int32_t value);
  // Index of value in an ascending list by halving; -1 when absent.
  int32_t FindSorted(int32_t value);
  int32_t GetCount();
  void Clear();

 private:
  struct Data {
    std::vector<int32_t> values;
    size_t cursor = 0;
  };
  Data* Get();
  Data* data_;
};

// Paths: "/" and "\" both separate; texts at most MMUTILS_PATH_CCH.
MMUTILS_API void GetFileName(const char16_t* path, char16_t* out);
MMUTILS_API void GetPathName(const char16_t* path, char16_t* out);
MMUTILS_API void GetFullPath(char16_t* out, const char16_t* path);
MMUTILS_API bool AppendToPath(const char16_t* folder, char16_t* out, const char16_t* name);
MMUTILS_API bool FileExists(const char16_t* path);
MMUTILS_API void ReplaceFileName(const char16_t* path, char16_t* out, const char16_t* name);

// Helpers the importers share.
// Case-insensitive comparison of ASCII letters (other code units exact).
MMUTILS_API int MMCompareNoCase(const char16_t* a, const char16_t* b);
// Length of a text (0 for null).
MMUTILS_API uint32_t MMLength(const char16_t* s);
// Copies at most capacity - 1 characters and terminates.
MMUTILS_API void MMCopy(char16_t* out, const char16_t* s, int32_t capacity);
// The extension from the last "." after the last separator ("" when none).
MMUTILS_API const char16_t* MMExtension(const char16_t* path);
// "%d:%02d" of minutes and seconds into out (capacity characters).
MMUTILS_API void MMFormatPlaytime(char16_t* out, int32_t capacity, int32_t minutes, int32_t seconds);
