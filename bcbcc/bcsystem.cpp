// System functions of the core classes.
#include "bcbcc/bcsystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "gxmemman/findfile.h"
#include "gxmemman/strings.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"

namespace {

// INI files larger than this are not read.
constexpr size_t kMaxIniBytes = 1 << 20;

// A null path becomes the empty string, which stat, opendir and the like refuse, so several
// methods below pass a path on without a null test of their own.
std::string Native(GXCSTR path) { return path ? kvos::NativePath(path) : std::string(); }

size_t Len(GXCSTR s) { return kvos::U16Len(s); }

// Folds A to Z by adding 32 ('A' is 65, 'a' is 97). Accented letters stay as they are, so
// comparisons do not depend on a locale.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// The sizes are compared first, so the loop may index both views with the same i.
bool SameNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// stat follows links, so a link to a folder counts as a folder here, unlike in CountFilesIn and
// DeleteIn, which use lstat.
bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entries of a folder but "." and ".."; false when it cannot be listed.
bool List(const std::string& folder, std::vector<std::string>* names) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  // The names are gathered and the folder closed before a caller acts on them: entries can then be
  // deleted without disturbing the listing, and a deep recursion holds no folder open per level.
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  closedir(dir);
  return true;
}

// Counts files through the whole tree; folders themselves add nothing. A folder with two files and
// a subfolder holding one gives 3. A folder that cannot be listed counts as 0.
int32_t CountFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (!List(folder, &names)) return 0;
  int32_t n = 0;
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    struct stat st;
    // lstat does not follow links: a link to a folder is counted as one file and not entered, so
    // links that form a loop cannot make the recursion endless.
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      n += CountFilesIn(path);
    else
      ++n;
  }
  return n;
}

// Shared by every level of one DeleteIn walk, so that the progress count runs on through
// subfolders. The total is fixed before the walk starts and is 0 when there is no callback.
struct DeleteState {
  BCCDELETEDIRPROC callback;
  void* user;
  int32_t deleted;
  int32_t total;
};

// Deletes depth first. False means that the callback stopped the walk; the value passes up through
// the levels, and the folders on that way are left standing.
bool DeleteIn(const std::string& folder, bool recurse, DeleteState* s) {
  std::vector<std::string> names;
  bool completed = true;
  if (List(folder, &names)) {
    for (const std::string& name : names) {
      const std::string path = folder + "/" + name;
      struct stat st;
      if (lstat(path.c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        // A subfolder left here keeps its parent from being empty, so the rmdir at the end then
        // fails and the parent stays too.
        if (!recurse) continue;
        // Entries can be removed from a folder only with write and search permission on it, so the
        // owner gets both before the descent.
        chmod(path.c_str(), 0700);
        if (!DeleteIn(path, recurse, s)) {
          completed = false;
          break;
        }
        continue;
      }
      unlink(path.c_str());
      ++s->deleted;
      if (s->callback) {
        // The text must outlive the callback, since the info record holds just a pointer to it.
        // The pointer is good for the length of that call.
        const std::u16string wide = kvos::ToUtf16(path);
        BCCDELETEDIRINFO info{wide.c_str(), s->deleted, s->total};
        // A non-zero answer stops the walk. The unlink for the reported file has already been done
        // by then.
        if (s->callback(&info, s->user) != 0) {
          completed = false;
          break;
        }
      }
    }
  }
  // rmdir takes empty folders only, so it has to come after the entries are gone.
  if (completed) rmdir(folder.c_str());
  return completed;
}

// One INI file: its lines, for reading a key of a section and writing it
// back in place.
std::vector<std::string> IniLines(const std::string& path, bool* exists) {
  std::vector<std::string> lines;
  std::string bytes;
  struct stat st;
  *exists = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (!*exists || !kvos::ReadFileCapped(path, kMaxIniBytes, &bytes)) return lines;
  size_t start = 0;
  // Splits at line feeds. "a\n" gives the one line "a": the empty piece after the last line feed
  // is dropped, while blank lines further up are kept so that writing the file back preserves
  // them.
  while (start <= bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    // The carriage return is dropped so that it does not become part of a value.
    // WriteProfileStringW joins with line feeds alone, so a file with CR LF endings changes to LF
    // on its first write.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (end < bytes.size() || !line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  // Cannot fail, because a character other than a blank was found just above.
  const size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

bool SameAscii(const std::string& a, const std::string& b) {
  return SameNoCase(kvos::ToUtf16(a), kvos::ToUtf16(b));
}

// Index of the key's line in the section, or -1; *sectionEnd the index
// after the section's last line (-1 when the section is missing).
int32_t FindKey(const std::vector<std::string>& lines, const std::string& section, const std::string& key,
                int32_t* sectionEnd) {
  bool inside = false;
  *sectionEnd = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string t = Trim(lines[i]);
    // A one-character line cannot be both '[' and ']', so the text has at least two characters
    // here and size() - 2 does not wrap; "[]" gives an empty section name.
    if (!t.empty() && t.front() == '[' && t.back() == ']') {
      // Each header decides anew whether the lines below belong to the section. A section that
      // appears twice is therefore searched in both places, and "[ bcc ]" matches BCC.
      inside = SameAscii(Trim(t.substr(1, t.size() - 2)), section);
      if (inside) *sectionEnd = int32_t(i) + 1;
      continue;
    }
    if (!inside) continue;
    *sectionEnd = int32_t(i) + 1;
    // The first '=' ends the key. Of duplicate keys the first one wins, and a line such as
    // ";key=1" has the key ";key", so it does not match "key".
    const size_t eq = t.find('=');
    if (eq != std::string::npos && SameAscii(Trim(t.substr(0, eq)), key)) return int32_t(i);
  }
  return -1;
}

// Writes a temporary file beside the target and renames it over the target, so that a reader finds
// either the whole old file or the whole new one.
bool WriteWhole(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".tmp";
  // O_NOFOLLOW keeps a link standing at the temporary name from redirecting the write. The new
  // file is the owner's alone (0600), and the target takes over that mode with the rename.
  const int fd = kvos::OpenRegularFile(temp, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // A short write counts as failure, so a full disk does not replace the old file with a cut one.
  bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  // The data must reach the disk before the rename, or a crash could leave the target's name on
  // incomplete contents.
  ok = ::fsync(fd) == 0 && ok;
  ::close(fd);
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  // A failure at whichever step leaves the target as it was and takes the temporary file away.
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

// Days since 1 January 1970 in the Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, which puts the leap day at the year's end; January and February
  // belong to the year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 years, 719468 the days from 1 March of year 0 to 1 January
  // 1970. For 1970-01-01: era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// Reads a decimal number from the start of a piece; 0 when it has none.
int32_t Number(std::u16string_view piece) {
  int64_t v = 0;
  for (char16_t c : piece) {
    // The first character that is no digit ends the number: "12ab" gives 12, and a text that
    // starts with a sign gives 0.
    if (c < u'0' || c > u'9') break;
    v = v * 10 + (c - u'0');
    if (v > 1000000000) break;
  }
  return int32_t(v);
}

// True for an empty view too; ParseTime tests for that separately.
bool AllDigits(std::u16string_view s) {
  for (char16_t c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

}  // namespace

// 1 for whatever exists under the path, a folder included. A link whose target is gone gives 0,
// because stat follows it.
int32_t bcSystem::CheckFile(GXCSTR path) {
  struct stat st;
  return path && *path && stat(Native(path).c_str(), &st) == 0 ? 1 : 0;
}

int32_t bcSystem::CheckDirectory(GXCSTR path, int32_t create) {
  if (CheckFile(path)) return 1;
  if (!create || !path || !*path) return 0;
  // Makes the last folder of the path only; its parents must exist, for which CreateEachDirectory
  // can be called first.
  return mkdir(Native(path).c_str(), 0700) == 0 ? 1 : 0;
}

// Makes the folders that end before a slash and leaves the last part alone as a file name:
// "/a/b/c.txt" makes "/a" and "/a/b". A trailing slash brings the last part in as well.
int32_t bcSystem::CreateEachDirectory(GXCSTR path) {
  const std::string p = Native(path);
  // Starting at 1 skips a leading slash, which would give an empty prefix.
  for (size_t i = 1; i < p.size(); ++i) {
    if (p[i] != '/') continue;
    const std::string prefix = p.substr(0, i);
    if (IsFolder(prefix)) continue;
    // Another process may make the folder between the test and mkdir; EEXIST is therefore no
    // failure.
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return 0;
  }
  return 1;
}

// Counts the folder's direct entries, subfolders included, whereas CountFiles goes down the tree
// and counts files alone.
int32_t bcSystem::FileCount(GXCSTR folder) {
  std::vector<std::string> names;
  return folder && List(Native(folder), &names) ? int32_t(names.size()) : 0;
}

int32_t bcSystem::CountFiles(GXCSTR folder) { return folder ? CountFilesIn(Native(folder)) : 0; }

// Removes the empty folders of a tree, the given one included, and leaves files where they are.
void bcSystem::CleanupDirectory(GXCSTR folder) {
  if (!folder) return;
  const std::string path = Native(folder);
  std::vector<std::string> names;
  if (!List(path, &names)) return;
  for (const std::string& name : names) {
    const std::string child = path + "/" + name;
    // Children come first: a folder that held nothing but empty folders is then empty itself and
    // can go too.
    if (IsFolder(child)) CleanupDirectory(kvos::ToUtf16(child).c_str());
  }
  // List appends to the vector, so the old names must be cleared before the folder is listed again
  // to see what the recursion left.
  names.clear();
  if (List(path, &names) && names.empty()) {
    chmod(path.c_str(), 0700);
    rmdir(path.c_str());
  }
}

int32_t bcSystem::DeleteDirectory(GXCSTR folder, int32_t recurse, BCCDELETEDIRPROC callback, void* user) {
  if (!folder || !*folder) return 0;
  std::string path = Native(folder);
  // With a trailing slash lstat would follow a link instead of reporting it, and the link test
  // below would miss it. The root "/" is kept as it is.
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  // A link standing as the folder is removed itself: what it names, which
  // may lie anywhere, is never emptied.
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return unlink(path.c_str()) == 0 ? 1 : 0;
  // Counting walks the whole tree once more, so it is done only when there is a callback to
  // receive the total.
  DeleteState s{callback, user, 0, callback ? CountFilesIn(path) : 0};
  return DeleteIn(path, recurse != 0, &s) ? 1 : 0;
}

// The second argument has no effect; this overload deletes recursively without progress reports.
int32_t bcSystem::DeleteDirectory(GXCSTR folder, int32_t) { return DeleteDirectory(folder, 1, nullptr, nullptr); }

int32_t bcSystem::GetFileTimes(GXCSTR path, FILETIME* creation, FILETIME* access, FILETIME* write) {
  GXFFSTR rec{};
  if (!path || !gxGetFileAttrib(path, &rec)) return 0;
  // Each of the three results is optional and skipped when its pointer is null.
  if (creation) *creation = rec.created;
  if (access) *access = rec.accessed;
  if (write) *write = rec.written;
  return 1;
}

int32_t bcSystem::WriteString(int handle, GXCSTR text) {
  if (handle < 0) return 0;
  const size_t n = text ? Len(text) : 0;
  // The characters go out in their memory form, two bytes per UTF-16 unit, without the closing
  // zero. Null or empty text succeeds without a write.
  return n == 0 || kvos::WriteAll(handle, text, n * sizeof(GXCHAR)) ? 1 : 0;
}

int32_t bcSystem::WriteInt(int handle, int32_t value) {
  const std::u16string text = kvos::ToUtf16(std::to_string(value));
  return WriteString(handle, text.c_str());
}

uint64_t bcSystem::GetFileSize(GXCSTR path) {
  struct stat st;
  // 0 stands both for an empty file and for one that cannot be found; CheckFile tells them apart.
  return path && stat(Native(path).c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

int32_t bcSystem::MatchFileTime(GXCSTR path, GXCSTR text) {
  if (!path) return 0;
  const int fd = kvos::OpenRegularFile(Native(path), O_RDONLY);
  if (fd < 0) return 0;
  struct stat st;
  const bool ok = fstat(fd, &st) == 0;
  ::close(fd);
  SYSTEMTIME t;
  int64_t seconds = 0;
  if (!ok || !ParseDateTime(text, &t) || !ToUnixTime(&t, &seconds)) return 0;
  // Whole seconds must agree and the fraction must be zero, which is what SetFileTimestamp leaves.
  // A file written later in the same second thus normally fails to match.
  return st.st_mtim.tv_sec == seconds && st.st_mtim.tv_nsec == 0 ? 1 : 0;
}

void bcSystem::SetFileTimestamp(GXCSTR path, GXCSTR text) {
  SYSTEMTIME t;
  int64_t seconds = 0;
  // The text is parsed before the file is opened, so a bad date leaves the file untouched.
  if (!path || !ParseDateTime(text, &t) || !ToUnixTime(&t, &seconds)) return;
  const int fd = kvos::OpenRegularFile(Native(path), O_WRONLY | O_NOFOLLOW);
  if (fd < 0) return;
  // Access and modification time both get the value, with zero nanoseconds as MatchFileTime
  // expects.
  const struct timespec times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
  futimens(fd, times);
  ::close(fd);
}

int32_t bcSystem::GetProfileStringW(GXCSTR key, GXSTR buffer, int32_t size, GXCSTR ini) {
  if (!key || !ini || !buffer || size <= 0) return 0;
  bool exists = false;
  const std::vector<std::string> lines = IniLines(Native(ini), &exists);
  // A missing file leaves the buffer untouched, while a missing key puts an empty string in it.
  // Both return 0, so look at the result before reading the buffer.
  if (!exists) return 0;
  int32_t end = 0;
  const int32_t at = FindKey(lines, "BCC", kvos::ToUtf8(key), &end);
  std::u16string value;
  if (at >= 0) {
    const std::string& line = lines[size_t(at)];
    // FindKey returns only lines with an '=', so find succeeds here. The first '=' splits the
    // line: "a=b=c" has the value "b=c".
    value = kvos::ToUtf16(Trim(line.substr(line.find('=') + 1)));
  }
  // One place is kept for the closing zero: with size 4, "12345" is cut to "123" and 3 is
  // returned.
  const size_t n = std::min(value.size(), size_t(size - 1));
  for (size_t i = 0; i < n; ++i) buffer[i] = value[i];
  buffer[n] = 0;
  return int32_t(n);
}

int32_t bcSystem::GetProfileStringW(const char* key, GXSTR buffer, int32_t size, GXCSTR ini) {
  if (!key) return 0;
  const std::u16string wide = kvos::ToUtf16(key);
  return GetProfileStringW(wide.c_str(), buffer, size, ini);
}

int32_t bcSystem::WriteProfileStringW(const char* key, GXCSTR value, GXCSTR ini) {
  if (!key) return 0;
  const std::u16string wide = kvos::ToUtf16(key);
  return WriteProfileStringW(wide.c_str(), value, ini);
}

int32_t bcSystem::WriteProfileStringW(GXCSTR key, GXCSTR value, GXCSTR ini) {
  if (!key || !ini) return 0;
  const std::string path = Native(ini);
  bool exists = false;
  std::vector<std::string> lines = IniLines(path, &exists);
  const std::string k = kvos::ToUtf8(key);
  std::string v = value ? kvos::ToUtf8(value) : std::string();
  // A line break inside the value would start a new line in the file and could be read back as
  // another key or section, so it becomes a space.
  for (char& c : v)
    if (c == '\n' || c == '\r') c = ' ';
  int32_t end = 0;
  // A key found is replaced in place. A section without it gets the line after its last one: with
  // [BCC], a=1, [X] the new key goes in at index 2, before [X]. Without the section, both header
  // and key are appended.
  const int32_t at = FindKey(lines, "BCC", k, &end);
  if (at >= 0)
    lines[size_t(at)] = k + "=" + v;
  else if (end >= 0)
    lines.insert(lines.begin() + end, k + "=" + v);
  else {
    lines.push_back("[BCC]");
    lines.push_back(k + "=" + v);
  }
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\n";
  return WriteWhole(path, bytes) ? 1 : 0;
}

int32_t bcSystem::GetProfileInt(GXCSTR key, int32_t defaultValue, GXCSTR ini) {
  GXCHAR text[32];
  // The default stands for a missing file, key or value. A value that is present but has no digits
  // at its start gives 0 instead.
  if (!GetProfileStringW(key, text, 32, ini) || !text[0]) return defaultValue;
  const bool negative = text[0] == u'-';
  const int32_t v = Number(text + (negative ? 1 : 0));
  return negative ? -v : v;
}

int32_t bcSystem::GetCurrentSwitch(GXCSTR ini) {
  return CheckFile(ini) ? GetProfileInt(u"UpdateSwitch", 0, ini) : 0;
}

int32_t bcSystem::GetCurrentPackageGUID(GXSTR buffer, int32_t size, GXCSTR ini) {
  return GetProfileStringW(u"UpdateGUID", buffer, size, ini);
}

int32_t bcSystem::GetCurrentPackageVersion(GXSTR buffer, int32_t size, GXCSTR ini) {
  return GetProfileStringW(u"UpdateVersion", buffer, size, ini);
}

int32_t bcSystem::ParseDate(GXCSTR text, SYSTEMTIME* time) {
  if (!text || !time) return 0;
  const std::u16string_view s(text, Len(text));
  // Ten characters are enough for "12/31/2024"; the order is month, day, year.
  if (s.size() > 10) return 0;
  const size_t a = s.find(u'/');
  if (a == std::u16string_view::npos) return 0;
  const size_t b = s.find(u'/', a + 1);
  // Something must follow the second slash. A missing month or day is read as 0 here and is
  // refused later by ToUnixTime, which does the range checks.
  if (b == std::u16string_view::npos || b + 1 >= s.size()) return 0;
  time->wMonth = WORD(Number(s.substr(0, a)));
  time->wDay = WORD(Number(s.substr(a + 1, b - a - 1)));
  time->wYear = WORD(Number(s.substr(b + 1)));
  return 1;
}

int32_t bcSystem::ParseTime(GXCSTR text, SYSTEMTIME* time) {
  if (!text || !time) return 0;
  const std::u16string_view s(text, Len(text));
  // The longest accepted form, "12:59:59 PM", has 11 characters. The blank before AM or PM is
  // required.
  if (s.size() >= 12) return 0;
  const size_t a = s.find(u':');
  if (a == std::u16string_view::npos) return 0;
  const size_t b = s.find(u':', a + 1);
  if (b == std::u16string_view::npos) return 0;
  const size_t c = s.find(u' ', b + 1);
  if (c == std::u16string_view::npos) return 0;
  const std::u16string_view hour = s.substr(0, a), minute = s.substr(a + 1, b - a - 1),
                            second = s.substr(b + 1, c - b - 1), half = s.substr(c + 1);
  // One or two digits each, so "1:5:9 AM" is accepted. Number alone would not do, because it reads
  // "5x" as 5.
  for (std::u16string_view piece : {hour, minute, second})
    if (piece.empty() || piece.size() > 2 || !AllDigits(piece)) return 0;
  const int32_t h = Number(hour), m = Number(minute), sec = Number(second);
  if (h > 12 || m > 59 || sec > 59) return 0;
  const bool pm = SameNoCase(half, u"PM");
  if (!pm && !SameNoCase(half, u"AM")) return 0;
  time->wHour = WORD(h + (pm ? 12 : 0));
  time->wMinute = WORD(m);
  time->wSecond = WORD(sec);
  return 1;
}

int32_t bcSystem::ParseDateTime(GXCSTR text, SYSTEMTIME* time) {
  if (!time) return 0;
  *time = SYSTEMTIME{};
  // 22 is ten characters of date, one blank and eleven of time. After a failure the record may be
  // partly filled, because the date is stored before the time is parsed.
  if (!text || Len(text) > 22) return 0;
  const std::u16string s(text);
  // The first blank parts date from time; the one before AM or PM stays in the rest for ParseTime.
  const size_t space = s.find(u' ');
  if (space == std::u16string::npos) return 0;
  const std::u16string date = s.substr(0, space), rest = s.substr(space + 1);
  return ParseDate(date.c_str(), time) && ParseTime(rest.c_str(), time) ? 1 : 0;
}

// Reads the fields as UTC and ignores the milliseconds. *seconds is written on success only, which
// CompareSystemTimes relies on.
bool bcSystem::ToUnixTime(const SYSTEMTIME* t, int64_t* seconds) {
  static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // File times count from 1601, hence the lowest year. The month test also keeps the index into
  // kDays within 0 to 11.
  if (!t || t->wYear < 1601 || t->wMonth < 1 || t->wMonth > 12 || t->wDay < 1 || t->wHour > 23 ||
      t->wMinute > 59 || t->wSecond > 59)
    return false;
  // Century years are leap only when divisible by 400: 2000 is, 1900 is not.
  const bool leap = (t->wYear % 4 == 0 && t->wYear % 100 != 0) || t->wYear % 400 == 0;
  if (t->wDay > kDays[t->wMonth - 1] || (t->wMonth == 2 && !leap && t->wDay > 28)) return false;
  *seconds = DaysFromCivil(t->wYear, t->wMonth, t->wDay) * 86400 + t->wHour * 3600 + t->wMinute * 60 + t->wSecond;
  return true;
}

int32_t bcSystem::CompareSystemTimes(const SYSTEMTIME* a, const SYSTEMTIME* b) {
  // A time no file time can hold sorts as the latest possible.
  int64_t x = INT64_MAX, y = INT64_MAX;
  // The results may be ignored, since a failed conversion leaves the starting value. Two times
  // that cannot be converted, null included, thus compare as equal.
  ToUnixTime(a, &x);
  ToUnixTime(b, &y);
  return x < y ? -1 : x > y ? 1 : 0;
}

void bcSystem::GetSystemTimeUTC(SYSTEMTIME* time) {
  if (!time) return;
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  // gmtime_r fills the local record, so no static buffer is shared between threads. Its years
  // count from 1900 and its months from 0, which the next statement adjusts.
  gmtime_r(&now, &tm);
  *time = SYSTEMTIME{WORD(tm.tm_year + 1900), WORD(tm.tm_mon + 1), WORD(tm.tm_wday), WORD(tm.tm_mday),
                     WORD(tm.tm_hour),        WORD(tm.tm_min),     WORD(tm.tm_sec),  0};
}

void bcSystem::ProcessMessages(HWND window) {
  const HWND frame = mnGetFrameWnd();
  // gxDispatch ends when the message it took was a quit request (it is
  // posted again for the main loop), so the loop cannot spin on one.
  while (gxCheckMessage(frame))
    if (!gxDispatch(frame, 1, 0, window)) break;
}

int32_t bcSystem::LeadingSlash(GXCSTR text) { return text && (text[0] == u'/' || text[0] == u'\\') ? 1 : 0; }

int32_t bcSystem::TrailingSlash(GXCSTR text) {
  const size_t n = Len(text);
  // n is tested first, so an empty text does not reach text[n - 1].
  return n && (text[n - 1] == u'/' || text[n - 1] == u'\\') ? 1 : 0;
}

int32_t bcSystem::CompareSuffix(GXCSTR text, GXCSTR suffix, int32_t exact) {
  const size_t n = Len(text), m = Len(suffix);
  // A suffix longer than the text must be refused first, or n - m would wrap. An empty suffix
  // matches every text.
  if (!text || !suffix || m > n) return 0;
  const std::u16string_view tail(text + n - m, m), want(suffix, m);
  return (exact ? tail == want : SameNoCase(tail, want)) ? 1 : 0;
}

// Puts the suffix in place of the last count characters: "a.bmp" with count 3 and "jpg" becomes
// "a.jpg". The caller's buffer must have room for the longer result and its zero; a null suffix
// just cuts.
int32_t bcSystem::ReplaceSuffix(GXSTR text, int32_t count, GXCSTR suffix) {
  const size_t n = Len(text);
  if (!text || count < 0 || n < size_t(count)) return 0;
  size_t at = n - size_t(count);
  for (size_t i = 0; suffix && suffix[i]; ++i) text[at++] = suffix[i];
  text[at] = 0;
  return 1;
}

void bcSystem::StripChars(GXSTR text, GXCSTR set) {
  if (!text || !set) return;
  const std::u16string_view chars(set, Len(set));
  // The kept characters move down within the same buffer. out does not pass i, so nothing is
  // overwritten before it is read.
  size_t out = 0;
  for (size_t i = 0; text[i]; ++i)
    if (chars.find(text[i]) == std::u16string_view::npos) text[out++] = text[i];
  text[out] = 0;
}

void bcSystem::StripExtension(GXSTR path) {
  if (!path) return;
  const std::u16string_view s(path, Len(path));
  // The last dot counts: "c.tar.gz" becomes "c.tar".
  const size_t dot = s.rfind(u'.');
  if (dot != std::u16string_view::npos) path[dot] = 0;
}

void bcSystem::RGBtoHTML(uint32_t colour, GXSTR buffer, int32_t size) { gxRGBtoHTML(colour, buffer, size); }

// Returns 0 for success and 1 for failure, the reverse of most methods here. The subkey must exist
// already, because RegOpenKeyExW does not create it.
int32_t bcSystem::WriteRegistryInt(HKEY root, GXCSTR subkey, GXCSTR name, int32_t value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subkey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return 1;
  const DWORD v = DWORD(value);
  const LONG written = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  RegCloseKey(key);
  return written == ERROR_SUCCESS ? 0 : 1;
}

int32_t bcSystem::GetRegistryInt(HKEY root, GXCSTR subkey, GXCSTR name, int32_t* out) {
  HKEY key = nullptr;
  if (!out || RegOpenKeyExW(root, subkey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 1;
  DWORD v = 0, size = sizeof v;
  // size goes in as the room available and comes back as the bytes stored. The type is not asked
  // for, so the test below accepts a value by its length of four bytes.
  const LONG read = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || size != sizeof v) return 1;
  *out = int32_t(v);
  return 0;
}

void bcSystem::MakeCopyName(GXSTR name, int32_t capacity, int32_t n) {
  if (!name || !name[0] || capacity <= 0) return;
  // Copied before the buffer is written, as the result is built from the old name: "photo.jpg"
  // with 2 becomes "photo[2].jpg".
  const std::u16string s(name);
  const size_t dot = s.rfind(u'.');
  const std::u16string stem = dot == std::u16string::npos ? s : s.substr(0, dot);
  const std::u16string ext = dot == std::u16string::npos ? u"" : s.substr(dot);
  const std::string number = std::to_string(n);
  const std::u16string result = stem + u"[" + std::u16string(number.begin(), number.end()) + u"]" + ext;
  // A result too long for the buffer loses its end, the extension first.
  const size_t count = std::min(result.size(), size_t(capacity - 1));
  for (size_t i = 0; i < count; ++i) name[i] = result[i];
  name[count] = 0;
}
