// System functions of the core classes: files and folders, the library's
// private INI section "BCC", the date and time text of package manifests,
// and small name functions. Paths take '/' or '\' as separators.
#pragma once

#include "bcbcc/bcdefs.h"
#include "gxwin/gxwin.h"
#include "win32/registry.h"

struct BCCDELETEDIRINFO {
  GXCSTR path;      // the file just deleted
  int32_t deleted;  // files deleted so far
  int32_t total;    // files counted before the deletion began
};
// Non-zero stops the deletion.
typedef int32_t (*BCCDELETEDIRPROC)(BCCDELETEDIRINFO* info, void* user);

class BCAPI bcSystem {
 public:
  static int32_t CheckFile(GXCSTR path);
  static int32_t CheckDirectory(GXCSTR path, int32_t create);
  static int32_t CreateEachDirectory(GXCSTR path);
  static int32_t FileCount(GXCSTR folder);
  static int32_t CountFiles(GXCSTR folder);
  static void CleanupDirectory(GXCSTR folder);
  static int32_t DeleteDirectory(GXCSTR folder, int32_t recurse, BCCDELETEDIRPROC callback, void* user);
  static int32_t DeleteDirectory(GXCSTR folder, int32_t flag);
  // The file's three times from the utility library's attribute query
  // (creation is the status-change time here); non-zero when the file was
  // found, else 0 with the outputs untouched. Any output may be null.
  static int32_t GetFileTimes(GXCSTR path, FILETIME* creation, FILETIME* access, FILETIME* write);
  static uint64_t GetFileSize(GXCSTR path);
  // The file's time stamp (its last write: files here keep no creation
  // time) equals the text's time, taken as UTC.
  static int32_t MatchFileTime(GXCSTR path, GXCSTR text);
  static void SetFileTimestamp(GXCSTR path, GXCSTR text);
  // Writes the text to an open file (a descriptor; a negative one is no
  // file) as UTF-16, two bytes a character, without terminator: 1 when
  // written, 0 for no file or a failed write. WriteInt writes the decimal
  // text of the value the same way.
  static int32_t WriteString(int handle, GXCSTR text);
  static int32_t WriteInt(int handle, int32_t value);

  // Section "BCC" of an INI file.
  static int32_t GetProfileStringW(GXCSTR key, GXSTR buffer, int32_t size, GXCSTR ini);
  static int32_t WriteProfileStringW(GXCSTR key, GXCSTR value, GXCSTR ini);
  // The same with the key as narrow text.
  static int32_t GetProfileStringW(const char* key, GXSTR buffer, int32_t size, GXCSTR ini);
  static int32_t WriteProfileStringW(const char* key, GXCSTR value, GXCSTR ini);
  static int32_t GetProfileInt(GXCSTR key, int32_t defaultValue, GXCSTR ini);
  // 0: content folder "a"; anything else "b".
  static int32_t GetCurrentSwitch(GXCSTR ini);
  static int32_t GetCurrentPackageGUID(GXSTR buffer, int32_t size, GXCSTR ini);
  static int32_t GetCurrentPackageVersion(GXSTR buffer, int32_t size, GXCSTR ini);

  // "month/day/year hour:minute:second AM|PM".
  static int32_t ParseDate(GXCSTR text, SYSTEMTIME* time);
  static int32_t ParseTime(GXCSTR text, SYSTEMTIME* time);
  static int32_t ParseDateTime(GXCSTR text, SYSTEMTIME* time);
  static int32_t CompareSystemTimes(const SYSTEMTIME* a, const SYSTEMTIME* b);
  // Seconds since 1970 (UTC); false when the record names no real time.
  static bool ToUnixTime(const SYSTEMTIME* time, int64_t* seconds);
  static void GetSystemTimeUTC(SYSTEMTIME* time);

  static int32_t LeadingSlash(GXCSTR text);
  static int32_t TrailingSlash(GXCSTR text);
  static int32_t CompareSuffix(GXCSTR text, GXCSTR suffix, int32_t exact);
  static int32_t ReplaceSuffix(GXSTR text, int32_t count, GXCSTR suffix);
  static void StripChars(GXSTR text, GXCSTR set);
  static void StripExtension(GXSTR path);
  static void MakeCopyName(GXSTR name, int32_t capacity, int32_t n);
  // The colour as HTML text ("#rrggbb"), through the utility library.
  static void RGBtoHTML(uint32_t colour, GXSTR buffer, int32_t size);

  // A 32-bit registry number under root\subkey: 0 on success, 1 when the
  // key cannot be opened or the value not written (read: then the out
  // value is untouched).
  static int32_t WriteRegistryInt(HKEY root, GXCSTR subkey, GXCSTR name, int32_t value);
  static int32_t GetRegistryInt(HKEY root, GXCSTR subkey, GXCSTR name, int32_t* out);

  // Lets the messages waiting for the frame window run (long work calls
  // it between its steps so that Cancel can be pressed): while one is
  // pending, one is dispatched with the window as the dialog whose keys
  // it may take. A quit request is left for the main loop.
  static void ProcessMessages(HWND window);

  static void Log(GXCSTR text) {}
  static void Log(GXCSTR file, GXCSTR text) {}
};
