// kvmerge: prints the records of a merge source as the designer reads them.
//   kvmerge [-d CODE] [-N] [-r FIRST-LAST | -l N,N,... | -x N,N,...] FILE
// CODE is a driver code: 3 delimited text with the locale's list separator
// (the default), 4 TAB-separated, 5 dBASE, 64 to 66 as 3 to 5. The first
// line of delimited text gives the field names, as a document's merge with
// field names reads it, unless -N makes it a record. -r prints records
// FIRST to LAST, -l only the listed records, -x all but the listed ones
// (records counted from 1). The first line names the driver in use and the
// counts; then the field names, then one line per selected record: its
// number and its fields, separated by TABs (a TAB, line break or backslash
// in a value is written \t, \n, \r, \\).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kvos/cliargs.h"
#include "data/merge.h"
#include "kvos/codepage.h"
#include "kvos/utf.h"

namespace {

const kvcli::Tool kTool = {
    "kvmerge",
    "usage: kvmerge [-d CODE] [-N] [-r FIRST-LAST | -l N,N,... | -x N,N,...] FILE\n"
    "Prints the records of a merge source as the designer reads them: the driver and counts,\n"
    "the field names, then one line per record (its number and its fields, TAB-separated).\n"
    "  -d CODE         driver: 3 delimited text (default), 4 TAB-separated, 5 dBASE\n"
    "  -N              delimited text has no line of field names: its first line is a record\n"
    "  -r FIRST-LAST   only records FIRST to LAST (counted from 1)\n"
    "  -l N,N,...      only the listed records; -x N,N,...: all but the listed ones\n"
    "  --              every argument after it is a file name\n"
    "  --help, --version\n",
    {{"-d", 1}, {"-N", 0}, {"-r", 1}, {"-l", 1}, {"-x", 1}}};

int Usage() { return kvcli::Refuse(kTool, "bad arguments", nullptr); }

std::string Escaped(const std::u16string& value) {
  std::string out;
  for (char c : kvos::ToUtf8(value)) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

// A whole decimal number in [min, max], or false.
bool Number(const std::string& text, long min, long max, long* out) {
  if (text.empty() || text.size() > 10) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end || v < min || v > max) return false;
  *out = v;
  return true;
}

bool ParseList(const std::string& text, std::vector<int32_t>* list) {
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    long n;
    if (!Number(text.substr(start, comma - start), 1, 0x7FFFFFFF, &n)) return false;
    list->push_back(int32_t(n - 1));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return !list->empty();
}

struct Names {
  std::vector<std::u16string> names;
};
int32_t TakeName(void* context, int32_t, GXCSTR text) {
  static_cast<Names*>(context)->names.push_back(text ? text : u"");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Text files without a byte-order mark are in the locale's character
  // set, as the designer reads them.
  kvos::UseLocaleCodePage();
  long driver = MRG_DRIVER_TEXT;
  long first = 0, last = 0;
  bool range = false;
  int listMode = 0;  // 1 only listed, 2 all but listed
  std::vector<int32_t> list;
  const char* file = nullptr;
  bool nameLine = true;
  if (const int status = kvcli::Check(argc, argv, kTool); status >= 0) return status;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "-d" || a == "-r" || a == "-l" || a == "-x") && i + 1 < argc) {
      const std::string v = argv[++i];
      if (a == "-d") {
        if (!Number(v, 1, 66, &driver) || mrgIsOdbcDriver(int32_t(driver))) return Usage();
      } else if (a == "-r") {
        const size_t dash = v.find('-');
        if (dash == std::string::npos || !Number(v.substr(0, dash), 1, 0x7FFFFFFF, &first) ||
            !Number(v.substr(dash + 1), 1, 0x7FFFFFFF, &last))
          return Usage();
        range = true;
      } else {
        if (!ParseList(v, &list)) return Usage();
        listMode = a == "-l" ? 1 : 2;
      }
    } else if (a == "-N") {
      nameLine = false;
    } else if (!a.empty() && a[0] != '-' && !file) {
      file = argv[i];
    } else {
      return Usage();
    }
  }
  if (!file || (range && listMode)) return Usage();
  const std::u16string path = kvos::ToUtf16(file);
  MERGESRCSTR* s = mrgOpenSource(nullptr, path.c_str(), int32_t(driver));
  if (!s) {
    std::fprintf(stderr, "kvmerge: %s does not open as a merge source\n", file);
    return 1;
  }
  // A line of field names (delimited text only: a dBASE table names its
  // fields itself) is record 1 of the source and no record of the user's:
  // the user's record n is the source's n + 1.
  const bool names = nameLine && s->driver != MRG_DRIVER_DBF && s->driver != MRG_DRIVER_DBF_NAMES &&
                     mrgRecordCount(s) > 0;
  const int32_t skip = names ? 1 : 0;
  const int32_t records = mrgRecordCount(s) - skip;
  if (range && (first > last || last > records ||
                !mrgSelectRange(s, int32_t(first) + skip, int32_t(last) + skip))) {
    std::fprintf(stderr, "kvmerge: the range %ld-%ld is not within records 1 to %d\n", first, last, records);
    mrgCloseSource(s);
    return 1;
  }
  // Whatever the selection, the names line is passed over below.
  if (names)
    for (int32_t& n : list) n += 1;
  if (listMode) mrgSelectRecordList(s, listMode == 1, int32_t(list.size()), list.data());
  int32_t selected = 0;
  for (int32_t ok = mrgFirstRecord(s, -1); ok; ok = mrgNextRecord(s)) selected += s->currentRecord > skip;
  std::printf("driver %d, %d fields, %d records, %d selected\n", s->driver, s->fieldCount, records, selected);
  Names fieldNames;
  mrgEnumFields(s, TakeName, &fieldNames, skip);
  std::string line = "fields";
  for (const auto& n : fieldNames.names) line += "\t" + Escaped(n);
  std::printf("%s\n", line.c_str());
  std::u16string value;
  for (int32_t ok = mrgFirstRecord(s, -1); ok; ok = mrgNextRecord(s)) {
    if (s->currentRecord <= skip) continue;
    line = std::to_string(s->currentRecord - skip);
    for (int32_t f = 0; f < s->fieldCount; ++f) {
      const int32_t need = mrgFieldTextLength(s, mrgFieldByIndex(f));
      value.assign(size_t(need > 0 ? need : 1), u'\0');
      const int32_t n = mrgFieldText(s, mrgFieldByIndex(f), value.data(), int32_t(value.size()));
      value.resize(size_t(n > 0 ? n : 0));
      line += "\t" + Escaped(value);
    }
    std::printf("%s\n", line.c_str());
  }
  mrgCloseSource(s);
  return 0;
}
