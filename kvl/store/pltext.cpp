// Playlist text: the reader, the file reader and the writers.
#include "store/pltext.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gxmemman/format.h"
#include "gxmemman/strings.h"
#include "kvos/utf.h"
#include "store/datarecords.h"

namespace {

constexpr char16_t kMarker[] = u"PlayListV2";
constexpr char16_t kTempFile[] = u"~TempFile";

// Files larger than this are not playlists anyone made; they are refused
// before anything is allocated for them.
constexpr int64_t kMaxFileBytes = int64_t(256) << 20;

// Frees what one section owns and zeroes it.
void FreeSection(PLSECTIONSTR* s) {
  vmFree(s->name);
  if (s->columns)
    for (int32_t c = 0; c < s->columnCount; ++c) vmFree(s->columns[c]);
  vmFree(s->columns);
  if (s->columnCount > 0) {
    plFreeFieldValueLists(s->rows, s->rowCount);
    vmFree(s->rows);
  } else {
    vmFree(s->value);
  }
  std::memset(static_cast<void*>(s), 0, sizeof *s);
}

bool IsBlank(char16_t c) { return c == 0 || c == u'\t' || c == u' '; }
bool IsLineEnd(char16_t c) { return c == u'\n' || c == u'\r'; }

class Reader {
 public:
  Reader(const char16_t* text, uint32_t length, GXPOOL* pool) : p_(text), end_(text + length), pool_(pool) {}

  // Reads everything; the sections built are handed over in *count.
  PLSECTIONSTR* Run(int32_t* count) {
    while (p_ < end_) {
      if (*p_ == u'[') {
        ++p_;
        Head();
      } else {
        NextLine();
      }
    }
    if (!marked_) {
      // Older text: the default fields of its kind complete it.
      PLSECTIONSTR* array = Publish();
      int32_t n = int32_t(sections_.size());
      sections_.clear();
      // When memory runs out midway, what was added stays: the array is whole.
      docAddDefaultPlaylistFields(pool_, kind_, &array, &n);
      *count = array ? n : 0;
      return array;
    }
    PLSECTIONSTR* array = Publish();
    *count = array ? int32_t(sections_.size()) : 0;
    sections_.clear();
    return array;
  }

  ~Reader() {
    for (PLSECTIONSTR& s : sections_) FreeSection(&s);
  }

 private:
  // Moves the sections into one pool array (null when there are none or
  // memory runs out; they are then freed).
  PLSECTIONSTR* Publish() {
    if (sections_.empty()) return nullptr;
    auto* array = static_cast<PLSECTIONSTR*>(vpAlloc(pool_, uint32_t(sections_.size() * sizeof(PLSECTIONSTR))));
    if (!array) {
      for (PLSECTIONSTR& s : sections_) FreeSection(&s);
      sections_.clear();
      return nullptr;
    }
    std::memcpy(static_cast<void*>(array), sections_.data(), sections_.size() * sizeof(PLSECTIONSTR));
    return array;
  }

  // Steps to the first character of the next line (LF, CR, CR LF or LF CR
  // end a line).
  void NextLine() {
    while (p_ < end_ && !IsLineEnd(*p_)) ++p_;
    SkipLineEnd();
  }
  void SkipLineEnd() {
    if (p_ >= end_ || !IsLineEnd(*p_)) return;
    const char16_t first = *p_++;
    if (p_ < end_ && IsLineEnd(*p_) && *p_ != first) ++p_;
  }
  void SkipBlanks() {
    while (p_ < end_ && IsBlank(*p_)) ++p_;
  }

  // A name or column token: up to a line end, ",", ":", "]" or the end;
  // trailing spaces removed, at most PL_TEXT_TOKEN_MAX characters kept.
  std::u16string Token() {
    const char16_t* start = p_;
    while (p_ < end_ && !IsLineEnd(*p_) && *p_ != u',' && *p_ != u':' && *p_ != u']') ++p_;
    size_t n = size_t(p_ - start);
    if (n > PL_TEXT_TOKEN_MAX) n = PL_TEXT_TOKEN_MAX;
    // The stored token ends at a NUL as every string does: cut there first,
    // so that no trailing space is left that a second reading would drop.
    n = size_t(std::find(start, start + n, u'\0') - start);
    while (n > 0 && start[n - 1] == u' ') --n;
    return std::u16string(start, n);
  }

  GXSTR Clone(const std::u16string& s) { return gxCloneStringN(pool_, s.c_str(), uint32_t(s.size())); }

  GXSTR Translate(GXCSTR context, GXSTR name) {
    GXSTR mapped = docMapLegacyFieldName(pool_, context, &kind_, name);
    if (!mapped) return name;  // out of memory: the name stays as written
    vmFree(name);
    return mapped;
  }

  void Head() {
    SkipBlanks();
    const std::u16string name = Token();
    std::vector<std::u16string> columns;
    bool table = p_ < end_ && (*p_ == u',' || *p_ == u':');
    while (p_ < end_ && (*p_ == u',' || *p_ == u':')) {
      ++p_;
      SkipBlanks();
      std::u16string column = Token();
      if (!column.empty() && columns.size() < PL_TEXT_COUNT_MAX) columns.push_back(std::move(column));
    }
    NextLine();  // the rest of the head line is ignored
    if (name.empty()) return;
    if (gxCompareStrings(name.c_str(), kMarker, TRUE) == 0) {
      marked_ = true;
      return;
    }
    if (sections_.size() >= PL_TEXT_COUNT_MAX) {
      SkipBody();
      return;
    }
    PLSECTIONSTR s{};
    s.name = Clone(name);
    if (!s.name) {
      SkipBody();
      return;
    }
    // A head with a separator but no column names is a value section.
    table = !columns.empty();
    if (table) {
      s.columns = static_cast<GXSTR*>(vpAlloc(pool_, uint32_t(columns.size() * sizeof(GXSTR))));
      if (s.columns)
        for (const std::u16string& c : columns)
          if (GXSTR copy = Clone(c)) s.columns[s.columnCount++] = copy;
      if (s.columnCount == 0) {
        vmFree(s.columns);
        s.columns = nullptr;
        vmFree(s.name);
        SkipBody();
        return;
      }
      Rows(&s);
    } else {
      Value(&s);
    }
    if (!marked_) {
      for (int32_t c = 0; c < s.columnCount; ++c) s.columns[c] = Translate(s.name, s.columns[c]);
      s.name = Translate(nullptr, s.name);
    }
    sections_.push_back(s);
  }

  // Whether the reader stands at the start of a line that opens a section.
  bool AtHead() const { return p_ < end_ && *p_ == u'['; }

  void SkipBody() {
    while (p_ < end_ && !AtHead()) NextLine();
  }

  // One row per line up to the next head; lines of blanks give none.
  void Rows(PLSECTIONSTR* s) {
    std::vector<PLROWSTR> rows;
    std::vector<GXSTR> values;
    std::u16string value;
    while (p_ < end_ && !AtHead()) {
      const char16_t* line = p_;
      while (p_ < end_ && !IsLineEnd(*p_)) ++p_;
      const char16_t* lineEnd = p_;
      SkipLineEnd();
      const char16_t* q = line;
      while (q < lineEnd && IsBlank(*q)) ++q;
      if (q == lineEnd || rows.size() >= PL_TEXT_COUNT_MAX) continue;
      values.clear();
      q = line;
      for (;;) {
        while (q < lineEnd && IsBlank(*q)) ++q;
        value.clear();
        if (q < lineEnd && *q == u'"') {
          ++q;
          while (q < lineEnd) {
            if (*q == u'"') {
              if (q + 1 < lineEnd && q[1] == u'"') {
                if (value.size() < PL_TEXT_VALUE_MAX) value += u'"';
                q += 2;
                continue;
              }
              ++q;
              break;
            }
            if (value.size() < PL_TEXT_VALUE_MAX) value += *q;
            ++q;
          }
          while (q < lineEnd && *q != u',') ++q;  // stray characters after the quote
        } else {
          const char16_t* start = q;
          while (q < lineEnd && *q != u',') ++q;
          value.assign(start, std::min(size_t(q - start), size_t(PL_TEXT_VALUE_MAX)));
        }
        if (values.size() < PL_TEXT_COUNT_MAX)
          if (GXSTR copy = Clone(value)) values.push_back(copy);
        if (q < lineEnd && *q == u',') {
          ++q;
          continue;
        }
        break;
      }
      PLROWSTR row{};
      if (!values.empty()) {
        row.values = static_cast<GXSTR*>(vpAlloc(pool_, uint32_t(values.size() * sizeof(GXSTR))));
        if (!row.values) {
          for (GXSTR v : values) vmFree(v);
          continue;
        }
        std::memcpy(row.values, values.data(), values.size() * sizeof(GXSTR));
        row.count = int32_t(values.size());
      }
      rows.push_back(row);
    }
    if (rows.empty()) return;
    s->rows = static_cast<PLROWSTR*>(vpAlloc(pool_, uint32_t(rows.size() * sizeof(PLROWSTR))));
    if (!s->rows) {
      plFreeFieldValueLists(rows.data(), int32_t(rows.size()));
      return;
    }
    std::memcpy(static_cast<void*>(s->rows), rows.data(), rows.size() * sizeof(PLROWSTR));
    s->rowCount = int32_t(rows.size());
  }

  // Every character up to the next head, each line end one line feed,
  // trailing line feeds, spaces and tabs removed.
  void Value(PLSECTIONSTR* s) {
    std::u16string text;
    while (p_ < end_ && !AtHead()) {
      const char16_t* line = p_;
      while (p_ < end_ && !IsLineEnd(*p_)) ++p_;
      text.append(line, size_t(p_ - line));
      if (p_ < end_) text += u'\n';
      SkipLineEnd();
    }
    // The stored text ends at its first NUL, as every string does; the
    // line ends and blanks before that end are dropped after the cut, so
    // that the text written back reads the same.
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    while (!text.empty() && (text.back() == u'\n' || text.back() == u' ' || text.back() == u'\t')) text.pop_back();
    if (!text.empty()) s->value = Clone(text);
  }

  const char16_t* p_;
  const char16_t* end_;
  GXPOOL* pool_;
  std::vector<PLSECTIONSTR> sections_;
  bool marked_ = false;
  int32_t kind_ = 0;
};

// The characters of a stream from its position to its end; the stream
// gives them as units whatever its encoding.
std::u16string ReadAll(GXFILE stream) {
  std::u16string text;
  char16_t buffer[4096];
  for (;;) {
    const int32_t got = gxRead(buffer, 2, 4096, stream);
    if (got <= 0) break;
    text.append(buffer, size_t(got));
  }
  return text;
}

// Reads a regular file whole: opened without blocking (a FIFO or device
// named by mistake never stalls the reader) and without following a link
// to something that is not a regular file.
bool ReadFileBytes(const std::string& native, std::string* bytes, const char** why) {
  const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    *why = "the file cannot be opened";
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    *why = "it is not a regular file";
    return false;
  }
  if (st.st_size > kMaxFileBytes) {
    ::close(fd);
    *why = "the file is too large for a playlist";
    return false;
  }
  bytes->resize(size_t(st.st_size));
  size_t done = 0;
  while (done < bytes->size()) {
    const ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  ::close(fd);
  bytes->resize(done);
  return true;
}

// Units written little-endian, whatever the machine.
bool PutUnits(GXFILE stream, const std::u16string& s) {
  if (s.empty()) return true;
  std::string bytes(s.size() * 2, '\0');
  for (size_t i = 0; i < s.size(); ++i) {
    bytes[2 * i] = char(s[i] & 0xFF);
    bytes[2 * i + 1] = char(s[i] >> 8);
  }
  return gxWrite(bytes.data(), 1, uint32_t(bytes.size()), stream) == int32_t(bytes.size());
}

std::u16string Decimal(int32_t n) {
  GXCHAR text[16];
  gxSnprintf(text, 16, u"%d", n);
  return text;
}

void AppendQuoted(std::u16string* out, const char16_t* value) {
  *out += u'"';
  for (const char16_t* v = value; v && *v; ++v) {
    if (*v == u'"') *out += u'"';
    *out += *v;
  }
  *out += u'"';
}

}  // namespace

PLSECTIONSTR* plReadPlaylistChars(const char16_t* text, uint32_t length, GXPOOL* pool, int32_t* count) {
  int32_t ignored = 0;
  if (!count) count = &ignored;
  *count = 0;
  if (!text) return nullptr;
  Reader reader(text, length, pool);
  return reader.Run(count);
}

PLSECTIONSTR* plReadPlaylistText(GXFILE stream, GXPOOL* pool, int32_t* count) {
  if (count) *count = 0;
  if (!stream) return nullptr;
  const std::u16string text = ReadAll(stream);
  return plReadPlaylistChars(text.data(), uint32_t(text.size()), pool, count);
}

PLSECTIONSTR* plLoadPlaylistTextFile(VIEWSTR*, const char16_t* path, GXPOOL* pool, int32_t* count,
                                     const char** why) {
  const char* reason = "";
  if (!why) why = &reason;
  *why = "";
  int32_t ignored = 0;
  if (!count) count = &ignored;
  *count = 0;
  if (!path || !*path) {
    *why = "no file was named";
    return nullptr;
  }
  const std::string native = kvos::NativePath(path);
  std::string bytes;
  if (!ReadFileBytes(native, &bytes, why)) return nullptr;
  // The memory stream detects the encoding as a file opened for text does.
  GXFILE stream = gxOpenMemU(bytes.data(), uint32_t(bytes.size()));
  if (!stream) {
    *why = "the file is in an encoding playlists do not use";
    return nullptr;
  }
  int32_t n = 0;
  PLSECTIONSTR* sections = plReadPlaylistText(stream, pool, &n);
  gxClose(stream);
  bool temporary = false;
  for (int32_t i = 0; i < n;) {
    if (sections[i].name && gxCompareStrings(sections[i].name, kTempFile, TRUE) == 0) {
      FreeSection(&sections[i]);
      std::memmove(static_cast<void*>(&sections[i]), &sections[i + 1], size_t(n - i - 1) * sizeof(PLSECTIONSTR));
      --n;
      temporary = true;
      continue;
    }
    ++i;
  }
  if (temporary) {
    // Only the file itself goes, never what a link points to.
    struct stat st;
    if (::lstat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(native.c_str());
  }
  if (n == 0) {
    vmFree(sections);
    return nullptr;
  }
  *count = n;
  return sections;
}

int32_t plQuoteValue(char16_t* buffer, const char16_t* value, int32_t capacity) {
  if (!buffer || capacity <= 0) return 0;
  // Room for the two outer quotes and the terminating zero.
  int32_t limit = capacity - 3;
  if (limit > PL_TEXT_QUOTED_MAX) limit = PL_TEXT_QUOTED_MAX;
  if (limit < 0) {
    buffer[0] = 0;
    return 0;
  }
  int32_t n = 0;
  buffer[n++] = u'"';
  int32_t inner = 0;
  for (const char16_t* v = value; v && *v && inner < limit; ++v) {
    if (*v == u'"') {
      if (inner + 2 > limit) continue;  // never half a pair
      buffer[n++] = u'"';
      ++inner;
    }
    buffer[n++] = *v;
    ++inner;
  }
  buffer[n++] = u'"';
  buffer[n] = 0;
  return n;
}

int32_t plWriteHeaderSection(GXFILE stream, int32_t number, const char16_t* value) {
  if (!stream) return 0;
  if (!value) return 1;
  std::u16string text = u"[" + Decimal(number) + u"]\n";
  const size_t length = std::char_traits<char16_t>::length(value);
  text.append(value, std::min(length, size_t(PL_TEXT_HEADER_MAX)));
  text += u"\n\n";
  return PutUnits(stream, text) ? 1 : 0;
}

int32_t plWritePlaylistSections(GXFILE stream, const PLSECTIONSTR* sections, int32_t n, int32_t marker) {
  if (!stream || n < 0 || (n && !sections)) return 0;
  std::u16string text;
  if (marker) text += std::u16string(u"[") + kMarker + u"]\r\n";
  for (int32_t i = 0; i < n; ++i) {
    const PLSECTIONSTR& s = sections[i];
    const char16_t* name = s.name ? s.name : u"";
    if (s.columnCount > 0) {
      text += u"[";
      text += name;
      text += u":";
      for (int32_t c = 0; c < s.columnCount; ++c) {
        if (c) text += u",";
        if (s.columns && s.columns[c]) text += s.columns[c];
      }
      text += u"]\r\n";
      for (int32_t r = 0; s.rows && r < s.rowCount; ++r) {
        const PLROWSTR& row = s.rows[r];
        for (int32_t v = 0; v < row.count; ++v) {
          if (v) text += u",";
          AppendQuoted(&text, row.values ? row.values[v] : nullptr);
        }
        text += u"\r\n";
      }
      text += u"\r\n";
    } else {
      text += u"[";
      text += name;
      text += u"]\r\n";
      if (s.value) text += s.value;
      text += u"\r\n\r\n";
    }
    // Written in pieces: a long playlist never builds one huge text.
    if (text.size() > 32768) {
      if (!PutUnits(stream, text)) return 0;
      text.clear();
    }
  }
  return PutUnits(stream, text) ? 1 : 0;
}
