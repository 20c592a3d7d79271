// The RealPlayer importer's table layer.
#include "rptable.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "bcdmm/mmutils.h"
#include "kvos/utf.h"

namespace realplayer {

namespace {

// A table whose records fit in this many bytes is read whole at open;
// larger ones are read a row at a time.
constexpr int64_t kWholeTableBytes = 64 << 20;

struct TagColumn {
  const char16_t* tag;
  const char16_t* column;
};
// Each tag stands for a column that a table may lack. SelectTag fails both for a name outside this
// list and for a listed tag whose column the open table does not have.
constexpr TagColumn kTags[] = {
    {u"ID_TAG", u"ID"}, {u"GROUP_TAG", u"GROUP"}, {u"PARENT_TAG", u"PARENT"}, {u"LIST_TAG", u"PLAYID"}};

// Takes an unsigned byte, so stored characters above 127 never turn negative and slip into the
// tab-to-carriage-return range.
bool IsSpace(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

RpEngine* RpEngine::Get() {
  static RpEngine engine;
  engine.initialised = true;
  return &engine;
}

// A false return leaves the characters before the failing one in out. U+00E9 becomes byte E9,
// while U+20AC ends the conversion.
bool rpNarrow(const std::u16string& text, std::string* out) {
  out->clear();
  for (char16_t c : text) {
    if (c > 0xFF) return false;
    out->push_back(static_cast<char>(c));
  }
  return true;
}

std::u16string rpFindFile(const std::u16string& folder, const char16_t* name) {
  char16_t joined[MMUTILS_PATH_CCH] = {};
  if (!AppendToPath(folder.c_str(), joined, name)) return std::u16string();
  struct stat st;
  // The exact name is tried first, so the folder is scanned only when the case differs on a
  // case-sensitive file system.
  if (stat(kvos::ToUtf8(joined).c_str(), &st) == 0) return joined;
  DIR* d = opendir(kvos::ToUtf8(folder).c_str());
  if (!d) return std::u16string();
  std::u16string found;
  while (const dirent* e = readdir(d)) {
    const std::u16string entry = kvos::ToUtf16(e->d_name);
    // The path is built from the entry's own spelling, since the spelling asked for would not
    // open. The first match in directory order wins.
    if (MMCompareNoCase(entry.c_str(), name) == 0 && AppendToPath(folder.c_str(), joined, entry.c_str())) {
      found = joined;
      break;
    }
  }
  closedir(d);
  return found;
}

// ---------------------------------------------------------------------------

bool RpColumn::ReadText(std::u16string* out, bool keepTrailing) const {
  out->clear();
  // Answered before the row is looked up, so a date column gives empty text even when no row is
  // current.
  if (type == 'D') return true;
  if (type != 'C' && type != 'N') return false;
  const uint8_t* row = table ? table->Row() : nullptr;
  if (!row) return false;
  // The offset counts from the row's first byte, the deletion mark, so the mark must stay in the
  // row buffer.
  const uint8_t* v = row + offset;
  uint32_t n = length;
  if (!keepTrailing)
    while (n > 0 && IsSpace(v[n - 1])) --n;
  out->resize(n);
  for (uint32_t i = 0; i < n; ++i) (*out)[i] = static_cast<char16_t>(v[i]);
  return true;
}

// Parses by hand because the field has no terminating zero: end alone stops the scan. " -12.7"
// gives -12, and a blank field gives 0 with a true return.
bool RpColumn::ReadNumber(int32_t* out) const {
  if (type != 'C' && type != 'N') return false;
  const uint8_t* row = table ? table->Row() : nullptr;
  if (!row) return false;
  const uint8_t* v = row + offset;
  const uint8_t* end = v + length;
  // Both read as a whole number: leading white space, a sign, the digits
  // up to the first other character (0 when there are none); a value past
  // the 32-bit range is held at its end.
  while (v < end && IsSpace(*v)) ++v;
  bool negative = false;
  if (v < end && (*v == '-' || *v == '+')) negative = *v++ == '-';
  int64_t value = 0;
  while (v < end && *v >= '0' && *v <= '9') {
    value = value * 10 + (*v++ - '0');
    // Capping at every digit keeps a long field from overflowing 64 bits. The cap is one above
    // INT32_MAX so that -2147483648 stays reachable; "9999999999" ends as 2147483647.
    if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  *out = static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
  return true;
}

// ---------------------------------------------------------------------------

RpTable::RpTable() = default;
RpTable::~RpTable() { Close(); }

bool RpTable::Open(const std::u16string& path) {
  // The old table goes first, so a failed open leaves the object closed rather than on its former
  // file.
  Close();
  if (!RpEngine::Get()->initialised || path.empty()) return false;
  GXFILE file = gxOpen(path.c_str(), "rb");
  if (!file) return false;
  int64_t size = -1;
  if (gxSeek(file, 0, 2) == 0) size = gxTell64(file);
  std::vector<GXDBFFIELD> fields(GX_DBF_MAX_FIELDS);
  if (size < 0 || !gxDbfReadHeader(file, size, &header_, fields.data())) {
    gxClose(file);
    header_ = GXDBFHEADER{};
    return false;
  }
  file_ = file;
  // Sized once per open: FindColumn, tag_ and key_ hand out or hold pointers into this vector,
  // which stay valid only until the next Open or Close.
  columns_.resize(size_t(header_.fieldCount));
  for (int32_t i = 0; i < header_.fieldCount; ++i) {
    RpColumn& c = columns_[size_t(i)];
    c.index = i;
    c.name = fields[size_t(i)].name;
    c.type = fields[size_t(i)].type == 'F' ? 'N' : fields[size_t(i)].type;
    c.offset = fields[size_t(i)].offset;
    c.length = fields[size_t(i)].length;
    c.table = this;
  }
  // Multiplied in 64 bits because the product can pass 32. 100,000 records of 600 bytes make
  // 60,000,000 and are read whole; 120,000 make 72,000,000, above the 67,108,864 limit.
  const int64_t bytes = int64_t(header_.records) * header_.recordLength;
  if (bytes > 0 && bytes <= kWholeTableBytes) {
    row_.resize(size_t(bytes));
    if (!gxDbfReadRecords(file_, &header_, 1, header_.records, row_.data())) {
      // Cut short under our feet: the rows present are read one by one.
      row_.clear();
    } else {
      whole_ = true;
    }
  }
  if (!whole_) row_.resize(header_.recordLength);
  firstSeek_ = true;
  key_ = nullptr;
  return true;
}

// Only the file's existence matters here. The key column is dropped, so SetKeyColumn has to come
// after this call.
bool RpTable::OpenIndex(const std::u16string& path) {
  if (!file_) return false;
  if (!FileExists(path.c_str())) return false;
  ++indexes_;
  firstSeek_ = true;
  key_ = nullptr;
  return true;
}

// Builds the order in memory, which First, Next and NextWithKey then follow. Call it before
// SetKeyColumn, which arms the seek.
bool RpTable::SelectTag(const char16_t* name) {
  if (!file_ || !name || !name[0]) return false;
  const RpColumn* column = nullptr;
  for (const TagColumn& t : kTags)
    if (MMCompareNoCase(t.tag, name) == 0) column = FindColumn(t.column);
  if (!column) return false;
  tag_ = column;
  // The tag's order: the key bytes of every record, compared as unsigned
  // bytes, equal keys in record order. The keys are kept side by side in
  // record order (no more bytes than the table holds); a row that cannot
  // be read keeps zero bytes and sorts first.
  const size_t width = column->length;
  const size_t records = size_t(header_.records);
  tagKeys_.assign(records * width, '\0');
  auto keep = [&](size_t record, const uint8_t* row) {
    std::memcpy(&tagKeys_[record * width], row + column->offset, width);
  };
  if (whole_) {
    for (size_t r = 0; r < records; ++r) keep(r, row_.data() + r * header_.recordLength);
  } else {
    // Read in runs of rows, not one read per row.
    const int32_t run = std::max<int32_t>(1, int32_t((1u << 20) / header_.recordLength));
    std::vector<uint8_t> rows(size_t(run) * header_.recordLength);
    // Record numbers start at 1. With 500-byte records a run is 2097 rows, so the second begins at
    // record 2098 and the last is shortened to what remains.
    for (int32_t first = 1; first <= header_.records; first += run) {
      const int32_t n = std::min<int32_t>(run, header_.records - first + 1);
      // One failed read passes over its entire run, leaving all those rows with zero keys.
      if (!gxDbfReadRecords(file_, &header_, first, n, rows.data())) continue;
      for (int32_t i = 0; i < n; ++i) keep(size_t(first - 1 + i), rows.data() + size_t(i) * header_.recordLength);
    }
  }
  order_.resize(records);
  for (size_t r = 0; r < records; ++r) order_[r] = int32_t(r + 1);
  // memcmp compares unsigned bytes.
  std::stable_sort(order_.begin(), order_.end(),
                   [&](int32_t x, int32_t y) { return std::memcmp(TagKey(x), TagKey(y), width) < 0; });
  // Positions now count in the new order, so the old one would point at an unrelated row.
  position_ = -1;
  return true;
}

const char* RpTable::TagKey(int32_t record) const { return tagKeys_.data() + size_t(record - 1) * tag_->length; }

// tag_ and key_ point into columns_ and must be cleared with it. current_ may keep its old value,
// as Row() returns null while position_ is negative.
void RpTable::Close() {
  if (file_) gxClose(file_);
  file_ = nullptr;
  header_ = GXDBFHEADER{};
  columns_.clear();
  tag_ = nullptr;
  order_.clear();
  tagKeys_.clear();
  row_.clear();
  whole_ = false;
  position_ = -1;
  indexes_ = 0;
  firstSeek_ = true;
  key_ = nullptr;
}

const RpColumn* RpTable::FindColumn(const char16_t* name) const {
  if (!name) return nullptr;
  for (const RpColumn& c : columns_)
    if (MMCompareNoCase(c.name.c_str(), name) == 0) return &c;
  return nullptr;
}

// Turns a position from 0 into a record number from 1. With order_ holding 3, 1, 2, position 0 is
// record 3. The range is checked by Visit.
int32_t RpTable::RecordAt(int32_t position) const {
  return tag_ ? order_[size_t(position)] : position + 1;
}

// Every move goes through here. A failure leaves no current row, so Next then returns false until
// First starts again.
bool RpTable::Visit(int32_t position) {
  if (!file_ || position < 0 || position >= header_.records) {
    position_ = -1;
    return false;
  }
  const int32_t record = RecordAt(position);
  if (!whole_ && !gxDbfReadRecords(file_, &header_, record, 1, row_.data())) {
    position_ = -1;
    return false;
  }
  position_ = position;
  // Without the whole table in memory each visit overwrites the same buffer, so bytes obtained
  // from Row() last only until the next move.
  current_ = whole_ ? row_.data() + size_t(record - 1) * header_.recordLength : row_.data();
  return true;
}

bool RpTable::Deleted() const { return current_ && position_ >= 0 && current_[0] == '*'; }

bool RpTable::First() { return Visit(0) && SkipDeleted(); }

bool RpTable::Next() { return position_ >= 0 && Visit(position_ + 1) && SkipDeleted(); }

bool RpTable::SkipDeleted() {
  if (position_ < 0) return false;
  // Visit resets the position at the end of the table, so trailing deleted rows end the walk with
  // false.
  while (Deleted())
    if (!Visit(position_ + 1)) return false;
  return true;
}

void RpTable::SetKeyColumn(const RpColumn* column) {
  key_ = column;
  firstSeek_ = true;
}

// The first call after SetKeyColumn seeks; later calls step one row on while the key still
// matches. Callers stop at the first false and call SetKeyColumn before another search.
bool RpTable::NextWithKey(const std::u16string& key) {
  if (!file_ || !key_) return false;
  if (firstSeek_) {
    std::string narrow;
    if (!tag_ || !rpNarrow(key, &narrow)) return false;
    // The first row in the tag's order whose key begins with the key
    // sought (compared over the key's length, at most the tag's width).
    const size_t n = std::min<size_t>(narrow.size(), tag_->length);
    // Comparing only the first n bytes agrees with the full-width sort, so the binary search
    // holds. Among "10", "12A" and "12B", seeking "12" lands on "12A".
    const auto at = std::lower_bound(order_.begin(), order_.end(), narrow, [&](int32_t record, const std::string& sought) {
      return std::memcmp(TagKey(record), sought.data(), n) < 0;
    });
    if (at == order_.end() || std::memcmp(TagKey(*at), narrow.data(), n) != 0) return false;
    if (!Visit(int32_t(at - order_.begin()))) return false;
    firstSeek_ = false;
  } else if (!Visit(position_ + 1)) {
    return false;
  }
  if (!SkipDeleted()) return false;
  std::u16string stored;
  // The seek accepts a prefix, so the whole field is compared here. Trailing spaces count: a
  // stored "12  " matches only a key padded the same way. Case is ignored here, but not by the
  // seek.
  return key_->ReadText(&stored, true) && MMCompareNoCase(stored.c_str(), key.c_str()) == 0;
}

}  // namespace realplayer
