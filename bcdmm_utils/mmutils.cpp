// The importer support library.
#include "bcdmm/mmutils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "kvos/utf.h"

namespace {

// Gives importers UTF-16 string helpers, a field table, string and integer lists, and path
// functions. The containers allocate their storage on first use and own copies of the strings they
// hold, except for field names, which stay the caller's. Text comparison folds only A to Z, and
// both the field lookup and the string list's order build on it. The sorted operations rely on
// elements already being in order. Path functions accept both slash and backslash and write into
// caller buffers of MMUTILS_PATH_CCH characters.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// A new array the caller must free with delete[]; null gives an empty string, never null.
char16_t* Copy(const char16_t* s) {
  const uint32_t n = MMLength(s);
  char16_t* out = new char16_t[n + 1];
  std::copy(s ? s : u"", (s ? s : u"") + n, out);
  out[n] = 0;
  return out;
}

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

}  // namespace

// Orders by UTF-16 unit after folding A to Z, so accented letters keep their case. Null compares
// as an empty string.
int MMCompareNoCase(const char16_t* a, const char16_t* b) {
  a = a ? a : u"";
  b = b ? b : u"";
  for (;; ++a, ++b) {
    const char16_t x = Lower(*a), y = Lower(*b);
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

uint32_t MMLength(const char16_t* s) {
  uint32_t n = 0;
  while (s && s[n]) ++n;
  return n;
}

// The capacity includes the terminator: with 4, "hello" becomes "hel". The text is cut without
// notice, but always terminated.
void MMCopy(char16_t* out, const char16_t* s, int32_t capacity) {
  if (!out || capacity <= 0) return;
  int32_t i = 0;
  for (; s && s[i] && i < capacity - 1; ++i) out[i] = s[i];
  out[i] = 0;
}

const char16_t* MMExtension(const char16_t* path) {
  if (!path) return u"";
  const char16_t* dot = nullptr;
  for (const char16_t* p = path; *p; ++p) {
    // A dot in a folder name does not count, so "a.b/c" has no extension and gives the end of the
    // path. For "x/song.mp3" the result points at ".mp3", inside the caller's string.
    if (IsSeparator(*p)) dot = nullptr;
    else if (*p == u'.') dot = p;
  }
  return dot ? dot : path + MMLength(path);
}

void MMFormatPlaytime(char16_t* out, int32_t capacity, int32_t minutes, int32_t seconds) {
  char text[48];
  // 3 and 7 give "3:07". Seconds are not carried over, so 3 and 75 give "3:75".
  std::snprintf(text, sizeof text, "%d:%02d", minutes, seconds);
  std::u16string wide(text, text + std::char_traits<char>::length(text));
  MMCopy(out, wide.c_str(), capacity);
}

// ---------------------------------------------------------------------------

CBcdMMFieldValues::CBcdMMFieldValues() : names_(nullptr), values_(nullptr) {}

CBcdMMFieldValues::~CBcdMMFieldValues() {
  if (values_)
    for (char16_t* v : *values_) delete[] v;
  delete values_;
  delete names_;
}

CBcdMMFieldValues& CBcdMMFieldValues::operator=(const CBcdMMFieldValues& other) {
  if (this == &other) return *this;
  this->~CBcdMMFieldValues();
  // Both must be null before the copying, as FindField takes a non-null list as usable. SetField
  // then builds new lists with own copies of the values.
  names_ = nullptr;
  values_ = nullptr;
  if (other.names_)
    for (size_t i = 0; i < other.names_->size(); ++i) SetField((*other.names_)[i], (*other.values_)[i]);
  return *this;
}

// The index of a name in both lists, compared without case, or -1. The lists are created even by a
// mere search, so they exist whenever an index is returned.
int32_t CBcdMMFieldValues::FindField(const char16_t* name, bool create) {
  if (!name) return -1;
  if (!names_) {
    names_ = new std::vector<const char16_t*>;
    values_ = new std::vector<char16_t*>;
  }
  for (size_t i = 0; i < names_->size(); ++i)
    if (MMCompareNoCase((*names_)[i], name) == 0) return static_cast<int32_t>(i);
  if (!create) return -1;
  // Only the pointer is kept, so the name must outlive this object and its copies; string literals
  // fit.
  names_->push_back(name);
  // A value is added with each name, which keeps the two lists the same length.
  values_->push_back(Copy(u""));
  return static_cast<int32_t>(names_->size() - 1);
}

bool CBcdMMFieldValues::GetFieldSize(const char16_t* name, uint32_t* size) {
  const int32_t i = FindField(name, false);
  // Without the terminator. A missing field and an empty one both give 0; the return value tells
  // them apart.
  if (size) *size = i < 0 ? 0 : MMLength((*values_)[i]);
  return i >= 0;
}

void CBcdMMFieldValues::SetField(const char16_t* name, const char16_t* value) {
  const int32_t i = FindField(name, true);
  if (i < 0) return;
  // Copied before the old value is freed, as the new value may point into it.
  char16_t* copy = Copy(value);
  delete[] (*values_)[i];
  (*values_)[i] = copy;
}

// The pointer belongs to the table and ends with the next SetField of that name, an assignment or
// the table itself.
const char16_t* CBcdMMFieldValues::GetField(const char16_t* name) {
  const int32_t i = FindField(name, false);
  return i < 0 ? nullptr : (*values_)[i];
}

bool CBcdMMFieldValues::GetField(const char16_t* name, char16_t* buffer, uint32_t capacity) {
  const char16_t* value = GetField(name);
  if (!value || !buffer) return false;
  const uint32_t n = MMLength(value);
  // A value is never cut: "abc" needs a capacity of 4, and with 3 the buffer stays untouched.
  if (n + 1 > capacity) return false;
  std::copy(value, value + n + 1, buffer);
  return true;
}

// ---------------------------------------------------------------------------

CBcdMMStrList::CBcdMMStrList() : strings_(nullptr), sorted_(false) {}
CBcdMMStrList::~CBcdMMStrList() { Free(); }

CBcdMMStrList& CBcdMMStrList::operator=(const CBcdMMStrList& other) {
  if (this == &other) return *this;
  Free();
  sorted_ = other.sorted_;
  if (other.strings_) {
    strings_ = new std::vector<char16_t*>;
    for (char16_t* s : *other.strings_) strings_->push_back(Copy(s));
  }
  return *this;
}

// Order without case first, then by exact unit, so "ABC" comes before "abc" and only identical
// strings are equal. Both pointers must be non-null, as the second loop reads them directly.
int CBcdMMStrList::Compare(const char16_t* a, const char16_t* b) {
  const int c = MMCompareNoCase(a, b);
  if (c) return c;
  for (;; ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
    if (!*a) return 0;
  }
}

// Appends to an unsorted list, or inserts at the ordered position of a sorted one. Duplicates are
// kept, and the index holds only until the list changes.
int32_t CBcdMMStrList::AddString(const char16_t* text) {
  if (!strings_) strings_ = new std::vector<char16_t*>;
  if (!sorted_) {
    strings_->push_back(Copy(text));
    return static_cast<int32_t>(strings_->size() - 1);
  }
  // Compare does not take null, so it is searched as the empty string that Copy makes of it.
  const char16_t* t = text ? text : u"";
  auto at = std::lower_bound(strings_->begin(), strings_->end(), t,
                             [](const char16_t* e, const char16_t* v) { return Compare(e, v) < 0; });
  at = strings_->insert(at, Copy(text));
  return static_cast<int32_t>(at - strings_->begin());
}

int32_t CBcdMMStrList::AddString(int32_t index, const char16_t* text) {
  if (!strings_) strings_ = new std::vector<char16_t*>;
  // A chosen position could break the order, so a sorted list refuses it. An index equal to the
  // count appends.
  if (sorted_ || index < 0 || index > static_cast<int32_t>(strings_->size())) return -1;
  strings_->insert(strings_->begin() + index, Copy(text));
  return index;
}

const char16_t* CBcdMMStrList::GetString(int32_t index) {
  if (!strings_ || index < 0 || index >= static_cast<int32_t>(strings_->size())) return nullptr;
  return (*strings_)[index];
}

int32_t CBcdMMStrList::GetCount() { return strings_ ? static_cast<int32_t>(strings_->size()) : 0; }

// Matches exactly, including case. A sorted list is searched by halves, giving the first of equal
// strings; otherwise the list is read from the start.
int32_t CBcdMMStrList::GetIdx(const char16_t* text) {
  if (!strings_ || !text) return -1;
  if (sorted_) {
    auto at = std::lower_bound(strings_->begin(), strings_->end(), text,
                               [](const char16_t* e, const char16_t* v) { return Compare(e, v) < 0; });
    if (at != strings_->end() && Compare(*at, text) == 0) return static_cast<int32_t>(at - strings_->begin());
    return -1;
  }
  for (size_t i = 0; i < strings_->size(); ++i)
    if (Compare((*strings_)[i], text) == 0) return static_cast<int32_t>(i);
  return -1;
}

bool CBcdMMStrList::HasString(const char16_t* text) { return GetIdx(text) >= 0; }

// Sorts once without changing the flag, so an unsorted list appends again afterwards.
void CBcdMMStrList::SortList() {
  if (!strings_) return;
  std::stable_sort(strings_->begin(), strings_->end(),
                   [](const char16_t* a, const char16_t* b) { return Compare(a, b) < 0; });
}

void CBcdMMStrList::SetSorted(bool sorted) {
  sorted_ = sorted;
  // Strings added earlier must be in order before GetIdx and AddString search by halves.
  SortList();
}

void CBcdMMStrList::VerifyList() {
  // Neighbours are compared; nothing is reported.
  if (!strings_) return;
  for (size_t i = 1; i < strings_->size(); ++i) (void)Compare((*strings_)[i - 1], (*strings_)[i]);
}

void CBcdMMStrList::Free() {
  if (strings_)
    for (char16_t* s : *strings_) delete[] s;
  delete strings_;
  // AddString creates the list anew when it finds null. The sorted flag survives.
  strings_ = nullptr;
}

// ---------------------------------------------------------------------------

CBcdMMIntList::CBcdMMIntList() : data_(nullptr) {}
CBcdMMIntList::~CBcdMMIntList() { delete data_; }

CBcdMMIntList& CBcdMMIntList::operator=(const CBcdMMIntList& other) {
  if (this != &other) {
    delete data_;
    data_ = other.data_ ? new Data(*other.data_) : nullptr;
  }
  return *this;
}

// Creates the data on first use, so the other methods need no null check.
CBcdMMIntList::Data* CBcdMMIntList::Get() {
  if (!data_) data_ = new Data;
  return data_;
}

int32_t CBcdMMIntList::GetItem(int32_t index) {
  Data* d = Get();
  // An index out of range gives 0, just like a stored 0; GetCount tells them apart.
  return index >= 0 && index < static_cast<int32_t>(d->values.size()) ? d->values[index] : 0;
}

void CBcdMMIntList::ResetEnum() { Get()->cursor = 0; }

// Hands out one value per call from a cursor kept in the list, so two walks at once disturb each
// other. At the end it answers false until ResetEnum or new values.
bool CBcdMMIntList::Enum(int32_t* value) {
  Data* d = Get();
  if (d->cursor >= d->values.size()) return false;
  if (value) *value = d->values[d->cursor];
  ++d->cursor;
  return true;
}

// Inside the list the value is inserted and later ones move up. Past the end the gap is filled
// with zeros: two values and index 5 give six, with zeros at 2 to 4. A negative index counts as 0.
int32_t CBcdMMIntList::AddIndexed(int32_t index, int32_t value) {
  Data* d = Get();
  if (index < 0) index = 0;
  if (index >= static_cast<int32_t>(d->values.size())) {
    d->values.resize(index + 1, 0);
    d->values[index] = value;
  } else {
    d->values.insert(d->values.begin() + index, value);
  }
  return index;
}

int32_t CBcdMMIntList::AddSorted(int32_t value) {
  Data* d = Get();
  // Equal values go after those present: adding 3 to 1, 3, 3, 5 returns 3. The list must already
  // be ascending.
  auto at = std::upper_bound(d->values.begin(), d->values.end(), value);
  at = d->values.insert(at, value);
  return static_cast<int32_t>(at - d->values.begin());
}

int32_t CBcdMMIntList::Add(int32_t value) {
  Data* d = Get();
  d->values.push_back(value);
  return static_cast<int32_t>(d->values.size() - 1);
}

// Needs ascending values. Among equal ones it returns whichever it meets first: index 1 for 2, 2,
// 2.
int32_t CBcdMMIntList::FindSorted(int32_t value) {
  Data* d = Get();
  int32_t lo = 0, hi = static_cast<int32_t>(d->values.size()) - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (d->values[mid] == value) return mid;
    if (d->values[mid] < value) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

int32_t CBcdMMIntList::GetCount() { return static_cast<int32_t>(Get()->values.size()); }

void CBcdMMIntList::Clear() {
  // Get makes sure the data exists, which the next line relies on.
  Get()->values.clear();
  data_->cursor = 0;
}

// ---------------------------------------------------------------------------

void GetFileName(const char16_t* path, char16_t* out) {
  if (!out) return;
  // Moves behind each separator found, so a path ending in one gives an empty name.
  const char16_t* start = path ? path : u"";
  for (const char16_t* p = start; *p; ++p)
    if (IsSeparator(*p)) start = p + 1;
  MMCopy(out, start, MMUTILS_PATH_CCH);
}

void GetPathName(const char16_t* path, char16_t* out) {
  if (!out) return;
  int32_t end = 0;
  for (int32_t i = 0; path && path[i]; ++i)
    if (IsSeparator(path[i])) end = i + 1;
  std::u16string head(path ? path : u"", end);
  MMCopy(out, head.c_str(), MMUTILS_PATH_CCH);
}

void GetFullPath(char16_t* out, const char16_t* path) {
  if (!out) return;
  // Stays empty on each early return, which is how a caller notices failure.
  out[0] = 0;
  if (!path || !path[0]) return;
  std::u16string p(path);
  for (char16_t& c : p)
    if (c == u'\\') c = u'/';
  // Relative paths are placed under the current directory.
  if (p[0] != u'/') {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return;
    p = kvos::ToUtf16(cwd) + u"/" + p;
  }
  // Runs of separators become one; "." and ".." steps are taken.
  std::vector<std::u16string> parts;
  size_t i = 0;
  while (i < p.size()) {
    size_t j = p.find(u'/', i);
    if (j == std::u16string::npos) j = p.size();
    std::u16string part = p.substr(i, j - i);
    if (part == u"..") {
      // At the root there is nothing to remove, so "/a/../../b" becomes "/b". The steps are taken
      // on the text alone, without following symbolic links.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::u16string full;
  for (const std::u16string& part : parts) full += u"/" + part;
  if (full.empty()) full = u"/";
  // A path too long for the buffer gives an empty result, not a cut one that could name another
  // file.
  if (full.size() >= static_cast<size_t>(MMUTILS_PATH_CCH)) return;
  MMCopy(out, full.c_str(), MMUTILS_PATH_CCH);
}

bool AppendToPath(const char16_t* folder, char16_t* out, const char16_t* name) {
  const uint32_t nf = MMLength(folder), nn = MMLength(name);
  // The limit covers both parts; an added separator and the terminator bring 254 to 256 at most.
  // On failure the output is not written.
  if (!out || nf + nn > 254) return false;
  std::u16string joined(folder ? folder : u"", nf);
  // An empty folder gets no separator, so the name stays relative.
  if (nf && !IsSeparator(joined.back())) joined += u'/';
  joined.append(name ? name : u"", nn);
  MMCopy(out, joined.c_str(), MMUTILS_PATH_CCH);
  return true;
}

bool FileExists(const char16_t* path) {
  if (!path || !path[0]) return false;
  const std::string p = kvos::ToUtf8(path);
  // Opening without blocking keeps a named pipe from stopping the call until a writer appears. A
  // file that cannot be opened for reading counts as missing.
  const int fd = open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // Asked of the open descriptor, so the answer concerns the very file that was opened; folders
  // and devices are refused.
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  return regular;
}

void ReplaceFileName(const char16_t* path, char16_t* out, const char16_t* name) {
  char16_t folder[MMUTILS_PATH_CCH];
  // The folder is copied out first, so path and output may be the same buffer. "/m/a.mp3" with
  // "b.jpg" gives "/m/b.jpg".
  GetPathName(path, folder);
  AppendToPath(folder, out, name);
}
