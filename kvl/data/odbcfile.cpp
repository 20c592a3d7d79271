// Merge files opened through ODBC drivers that work on files: the source
// text of such a file, and the file found again in a source text.
#include <string>
#include <string_view>

#include "data/merge.h"
#include "data/odbc.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"

namespace {

// The longest part of a source text looked at when taking it apart.
constexpr size_t kPartLimit = 511;
// The builder and the parser share this prefix. The parser matches it with case, so a change here
// also changes which stored statements are recognised.
constexpr std::u16string_view kSelectAll = u"SELECT * FROM \"";

// Folds A to Z only; other letters compare by their exact code unit, whatever the locale.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Where `key` begins in s at or after `from` (case ignored), or npos.
size_t FindNoCase(std::u16string_view s, std::u16string_view key, size_t from) {
  if (key.size() > s.size()) return std::u16string_view::npos;
  for (size_t i = from; i + key.size() <= s.size(); ++i)
    if (SameNoCase(s.substr(i, key.size()), key)) return i;
  return std::u16string_view::npos;
}

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// Cuts the text to fit and ends it with 0: a size of 4 takes "abc" from "abcdef". A null buffer or
// a size below 1 is skipped, so a caller of the parser may leave out either output.
void CopyOut(std::u16string_view v, GXSTR buffer, int32_t size) {
  if (!buffer || size <= 0) return;
  const size_t n = v.size() < size_t(size) - 1 ? v.size() : size_t(size) - 1;
  v.copy(buffer, n);
  buffer[n] = 0;
}

}  // namespace

void mrgOdbcFreeDriverList(ODBCDRIVERSTR* list, int32_t count) {
  if (!list) return;
  for (int32_t i = 0; i < count; ++i) {
    vmFree(list[i].displayName);
    vmFree(list[i].driverName);
  }
  vmFree(list);
}

namespace {

// A null name matches nothing, so a driver without a name fails a keep list but is not caught by a
// drop list.
bool Listed(GXCSTR name, const GXCSTR* names, int32_t count) {
  for (int32_t i = 0; name && names && i < count; ++i)
    if (names[i] && SameNoCase(name, names[i])) return true;
  return false;
}

// Starts at 1 because entry 0 is the label of the list; a hit is therefore at least 1 and a miss
// is -1.
int32_t Find(const ODBCDRIVERSTR* list, int32_t count, GXCSTR name) {
  for (int32_t i = 1; name && i < count; ++i)
    if (list[i].driverName && SameNoCase(list[i].driverName, name)) return i;
  return -1;
}

// Entry i leaves the list; the entries after it move up.
void Remove(ODBCDRIVERSTR* list, int32_t* count, int32_t i) {
  vmFree(list[i].displayName);
  vmFree(list[i].driverName);
  for (int32_t k = i + 1; k < *count; ++k) list[k - 1] = list[k];
  --*count;
  // The string pointers moved up with their entries; clearing the vacated slot keeps a string from
  // being held by two entries.
  list[*count] = ODBCDRIVERSTR{};
}

}  // namespace

// Narrows the list in place and returns the new count; entry 0 is never tested. The keep and drop
// passes run from the end, so entries that move up after a removal have been tested already. A
// driver removed by keep can no longer cause its partner in pairs to go.
int32_t mrgOdbcFilterDrivers(ODBCDRIVERSTR* list, int32_t count, const GXCSTR* keep, int32_t keepCount,
                             const GXCSTR* pairs, int32_t pairCount, const GXCSTR* drop, int32_t dropCount) {
  if (!list || count <= 0) return 0;
  if (keep)
    for (int32_t i = count - 1; i >= 1; --i)
      if (!Listed(list[i].driverName, keep, keepCount)) Remove(list, &count, i);
  // Names come in twos: when both drivers are listed, the second one goes. A leftover name at the
  // end of an odd count is ignored.
  for (int32_t p = 0; pairs && p + 1 < pairCount; p += 2) {
    if (Find(list, count, pairs[p]) < 0) continue;
    const int32_t second = Find(list, count, pairs[p + 1]);
    if (second > 0) Remove(list, &count, second);
  }
  if (drop)
    for (int32_t i = count - 1; i >= 1; --i)
      if (Listed(list[i].driverName, drop, dropCount)) Remove(list, &count, i);
  return count;
}

// With fileUsage 1 the folder stands as the database and a statement names the file:
// C:/data/list.dbf gives DBQ=C:/data/ and SELECT * FROM "list.dbf". Otherwise DBQ holds the whole
// path and no statement is made. An exception while the texts are built gives null.
GXSTR mrgOdbcBuildSource(GXPOOL* pool, GXCSTR driverName, int32_t fileUsage, GXCSTR path, GXCSTR user,
                         GXCSTR password) {
  if (!driverName || !driverName[0]) return mrgJoinSourceText(pool, nullptr, nullptr);
  try {
    const std::u16string full = path ? path : u"";
    // Stops just after the last separator, or at 0 for a bare file name, which leaves the folder
    // empty.
    size_t cut = full.size();
    while (cut > 0 && !IsSeparator(full[cut - 1])) --cut;
    const std::u16string folder = full.substr(0, cut);
    std::u16string connection = u"DRIVER={" + std::u16string(driverName) + u"};DefaultDir=" + folder + u";DBQ=" +
                                (fileUsage == 1 ? folder : full);
    // User and password follow DBQ; the parser ends the path at the next semicolon, so they stay
    // out of it.
    if (user && user[0]) connection += u";UID=" + std::u16string(user);
    if (password && password[0]) connection += u";PWD=" + std::u16string(password);
    std::u16string statement;
    if (fileUsage == 1) statement = std::u16string(kSelectAll) + full.substr(cut) + u"\"";
    return mrgJoinSourceText(pool, connection.c_str(), statement.empty() ? nullptr : statement.c_str());
  } catch (...) {
    return nullptr;
  }
}

// Takes apart what mrgOdbcBuildSource makes: 1 when the statement names a file in the folder, 2
// when DBQ is the path itself, 0 for any other form. The outputs are emptied first, so a result of
// 0 leaves empty texts.
int32_t mrgOdbcParseFileSource(GXCSTR sourceText, GXSTR driverName, int32_t driverSize, GXSTR path,
                               int32_t pathSize) {
  CopyOut(u"", driverName, driverSize);
  CopyOut(u"", path, pathSize);
  GXCSTR c = nullptr, s = nullptr;
  mrgSplitSourceText(sourceText, &c, &s);
  if (!c) return 0;
  std::u16string_view connection(c);
  std::u16string_view statement = s ? std::u16string_view(s) : std::u16string_view();
  connection = connection.substr(0, kPartLimit);
  statement = statement.substr(0, kPartLimit);
  constexpr std::u16string_view kDriver = u"DRIVER={";
  if (connection.size() < kDriver.size() || !SameNoCase(connection.substr(0, kDriver.size()), kDriver)) return 0;
  const size_t brace = connection.find(u'}', kDriver.size());
  if (brace == std::u16string_view::npos) return 0;
  const std::u16string_view driver = connection.substr(kDriver.size(), brace - kDriver.size());
  // The folder, then the file (or the folder again) after it.
  constexpr std::u16string_view kFolder = u";DefaultDir=", kDbq = u";DBQ=";
  const size_t f = FindNoCase(connection, kFolder, brace + 1);
  if (f == std::u16string_view::npos) return 0;
  const size_t folderAt = f + kFolder.size();
  const std::u16string_view folder = connection.substr(folderAt, connection.find(u';', folderAt) - folderAt);
  const size_t q = FindNoCase(connection, kDbq, folderAt + folder.size());
  if (q == std::u16string_view::npos) return 0;
  const size_t dbqAt = q + kDbq.size();
  // When DBQ comes last, find gives npos and the count is huge; substr then stops at the end of
  // the text.
  const std::u16string_view dbq = connection.substr(dbqAt, connection.find(u';', dbqAt) - dbqAt);
  int32_t kind = 2;
  std::u16string file(dbq);
  // A folder of tables: the statement names the file.
  if (SameNoCase(dbq, folder) && statement.size() > kSelectAll.size() + 1 &&
      statement.substr(0, kSelectAll.size()) == kSelectAll && statement.back() == u'"') {
    const std::u16string_view table = statement.substr(kSelectAll.size(), statement.size() - kSelectAll.size() - 1);
    // A further quote means that more than one plain name follows; the result then stays 2 with
    // the DBQ text as the path.
    if (table.find(u'"') == std::u16string_view::npos) {
      file.assign(folder);
      if (!file.empty() && !IsSeparator(file.back())) file += u'/';
      file += table;
      kind = 1;
    }
  }
  CopyOut(driver, driverName, driverSize);
  CopyOut(file, path, pathSize);
  return kind;
}
