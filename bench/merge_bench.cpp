// Merge sources: 100,000 records of a CSV file and of a dBASE table read
// through the drivers (open, count, every record visited and every field's
// text taken), against reading the same bytes with a plain loop: the CSV
// line by line with getline, the table record by record with fread. The
// drivers run under the Windows-1252 code page and under UTF-8, the page a
// UTF-8 locale gives (the CSV file, plain ASCII without a byte-order mark,
// then reads as UTF-8).
//
// The plain loops only move bytes: they do not cut a record into its
// fields nor give a field's text as UTF-16, which the drivers must. Two
// more loops do that work too, plainly (getline, then the fields cut at
// separators outside quotes, doubled quotes read as one, blanks trimmed,
// each value widened through a code page table; fread, then each field's
// trailing blanks trimmed and its bytes widened): their ratios are
// reported beside the first ones, which keep their targets.
//
// ODBC: 10,000 records of a SQLite table (the same five fields) read
// through the ODBC merge driver (connect, the statement, every record
// visited and every field's text taken), against the driver manager's own
// query tool isql running the same statement on the same data source and
// printing every row (its processor time, that of the child process, and
// its wall time from start to end). The data source and its driver are
// registered in a private driver list of the run's folder.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "data/merge.h"
#include "data/odbc.h"
#include "gxmemman/pool.h"
#include "kvos/codepage.h"
#include "kvos/utf.h"
#include "ratio_report.h"

extern char** environ;

namespace {

constexpr int kRecords = 100000;
constexpr int kOdbcRecords = 10000;

// The driver manager fixes where its driver list lies the first time any
// part of the process asks it: the run's folder is named before main.
std::string Folder() {
  static std::string folder = [] {
    char tmpl[] = "/tmp/kvmergebench.XXXXXX";
    std::string f(mkdtemp(tmpl) ? tmpl : "/tmp");
    setenv("ODBCSYSINI", f.c_str(), 1);
    setenv("ODBCINSTINI", "odbcinst.ini", 1);
    setenv("ODBCINI", (f + "/odbc.ini").c_str(), 1);
    return f;
  }();
  return folder;
}
const bool g_odbcFolderNamed = !Folder().empty();

// Name, street, town, post code, amount: a few quoted fields with commas
// and doubled quotes, as spreadsheets export them.
const std::string& CsvPath() {
  static std::string path = [] {
    std::string p = Folder() + "/people.csv";
    std::ofstream f(p, std::ios::binary);
    f << "Name,Street,Town,Zip,Amount\r\n";
    for (int i = 0; i < kRecords; ++i) {
      f << "Person " << i << ",\"" << (i % 97) << " Long Street, Flat " << (i % 13) << "\",Town"
        << (i % 500) << ',' << (10000 + i % 89999) << ",\"" << (i % 1000) << ".5\"";
      if (i % 50 == 0) f << ",\"a \"\"quoted\"\" note\"";
      f << "\r\n";
    }
    return p;
  }();
  return path;
}

// The same fields as a dBASE III table: C(20), C(30), C(20), C(6), N(10,2),
// naming its code page (language byte 3, Windows-1252) or none (0: the
// system's page).
std::string MakeDbf(const std::string& name, uint8_t language) {
  std::string p = Folder() + "/" + name;
  const struct {
    const char* name;
    char type;
    int length, decimals;
  } fields[] = {{"NAME", 'C', 20, 0}, {"STREET", 'C', 30, 0}, {"TOWN", 'C', 20, 0}, {"ZIP", 'C', 6, 0},
                {"AMOUNT", 'N', 10, 2}};
  const int recordLength = 1 + 20 + 30 + 20 + 6 + 10;
  const int headerLength = 32 + 32 * 5 + 1;
  std::string head(32, '\0');
  head[0] = 3;
  head[1] = 126;
  head[2] = 1;
  head[3] = 1;
  for (int k = 0; k < 4; ++k) head[4 + k] = char((kRecords >> (8 * k)) & 0xFF);
  head[8] = char(headerLength & 0xFF);
  head[9] = char(headerLength >> 8);
  head[10] = char(recordLength & 0xFF);
  head[11] = char(recordLength >> 8);
  head[29] = char(language);
  for (const auto& fd : fields) {
    std::string d(32, '\0');
    std::memcpy(d.data(), fd.name, std::strlen(fd.name));
    d[11] = fd.type;
    d[16] = char(fd.length);
    d[17] = char(fd.decimals);
    head += d;
  }
  head += '\x0D';
  std::ofstream f(p, std::ios::binary);
  f << head;
  auto pad = [](std::string v, size_t n) {
    v.resize(n, ' ');
    return v;
  };
  for (int i = 0; i < kRecords; ++i) {
    char amount[16];
    std::snprintf(amount, sizeof amount, "%10.2f", (i % 1000) + 0.5);
    f << (i % 100 == 7 ? '*' : ' ') << pad("Person " + std::to_string(i), 20)
      << pad(std::to_string(i % 97) + " Long Street, Flat " + std::to_string(i % 13), 30)
      << pad("Town" + std::to_string(i % 500), 20) << pad(std::to_string(10000 + i % 89999), 6) << amount;
  }
  f << '\x1A';
  return p;
}
const std::string& DbfPath() {
  static const std::string path = MakeDbf("people.dbf", 3);
  return path;
}
const std::string& DbfNoPagePath() {
  static const std::string path = MakeDbf("nopage.dbf", 0);
  return path;
}

void ReadThroughDriver(benchmark::State& state, const std::string& path, int32_t code) {
  if (!kvos::SetAnsiCodePage(uint32_t(state.range(0)))) {
    state.SkipWithError("the code page is not available");
    return;
  }
  const std::u16string file = kvos::ToUtf16(path);
  GXCHAR buffer[256];
  for (auto _ : state) {
    MERGESRCSTR* s = mrgOpenSource(nullptr, file.c_str(), code);
    if (!s) {
      state.SkipWithError("the source does not open");
      return;
    }
    int64_t characters = 0;
    for (int32_t ok = mrgFirstRecord(s, MRG_SELECT_ALL); ok; ok = mrgNextRecord(s))
      for (int32_t f = 0; f < s->fieldCount; ++f) characters += mrgFieldText(s, mrgFieldByIndex(f), buffer, 256);
    benchmark::DoNotOptimize(characters);
    mrgCloseSource(s);
  }
}

void BM_CsvDriver(benchmark::State& state) { ReadThroughDriver(state, CsvPath(), MRG_DRIVER_TEXT); }
void BM_DbfDriver(benchmark::State& state) { ReadThroughDriver(state, DbfPath(), MRG_DRIVER_DBF); }
// A table naming no page, read in the system's page (UTF-8 under a UTF-8
// locale).
void BM_DbfNoPageDriver(benchmark::State& state) { ReadThroughDriver(state, DbfNoPagePath(), MRG_DRIVER_DBF); }

void BM_CsvLineLoop(benchmark::State& state) {
  for (auto _ : state) {
    std::ifstream f(CsvPath(), std::ios::binary);
    std::string line;
    int64_t characters = 0;
    while (std::getline(f, line)) characters += int64_t(line.size());
    benchmark::DoNotOptimize(characters);
  }
}

void BM_DbfRecordLoop(benchmark::State& state) {
  for (auto _ : state) {
    FILE* f = std::fopen(DbfPath().c_str(), "rb");
    char head[32];
    if (!f || std::fread(head, 1, 32, f) != 32) {
      state.SkipWithError("the table does not open");
      if (f) std::fclose(f);
      return;
    }
    const int headerLength = uint8_t(head[8]) | (uint8_t(head[9]) << 8);
    const int recordLength = uint8_t(head[10]) | (uint8_t(head[11]) << 8);
    std::fseek(f, headerLength, SEEK_SET);
    char record[512];
    int64_t kept = 0;
    while (std::fread(record, 1, size_t(recordLength), f) == size_t(recordLength)) kept += record[0] != '*';
    benchmark::DoNotOptimize(kept);
    std::fclose(f);
  }
}

// A code page table for the loops that widen: bytes to UTF-16 units.
const GXCHAR* WideningTable() {
  static GXCHAR table[256];
  static const bool made = [] {
    for (int b = 0; b < 256; ++b) table[b] = GXCHAR(b);
    return true;
  }();
  (void)made;
  return table;
}

void BM_CsvSplitLoop(benchmark::State& state) {
  const GXCHAR* table = WideningTable();
  for (auto _ : state) {
    std::ifstream f(CsvPath(), std::ios::binary);
    std::string line;
    GXCHAR value[256];
    int64_t characters = 0;
    while (std::getline(f, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Each field: blanks before it skipped, then its bytes up to a
      // separator outside quotes, a doubled quote inside quotes read as one.
      size_t at = 0;
      for (;;) {
        while (at < line.size() && line[at] == ' ') ++at;
        int32_t n = 0, kept = 0;
        bool quoted = false;
        for (; at < line.size(); ++at) {
          const char c = line[at];
          if (c == '"') {
            if (quoted && at + 1 < line.size() && line[at + 1] == '"') {
              ++at;
            } else {
              quoted = !quoted;
              continue;
            }
          } else if (c == ',' && !quoted) {
            break;
          }
          if (n < 255) value[n++] = table[uint8_t(c)];
          if (c != ' ' || quoted) kept = n;
        }
        value[kept] = 0;
        characters += kept;
        if (at >= line.size()) break;
        ++at;  // the separator
      }
    }
    benchmark::DoNotOptimize(characters);
    benchmark::DoNotOptimize(value);
  }
}

void BM_DbfFieldLoop(benchmark::State& state) {
  const GXCHAR* table = WideningTable();
  const int lengths[] = {20, 30, 20, 6, 10};
  for (auto _ : state) {
    FILE* f = std::fopen(DbfPath().c_str(), "rb");
    char head[32];
    if (!f || std::fread(head, 1, 32, f) != 32) {
      state.SkipWithError("the table does not open");
      if (f) std::fclose(f);
      return;
    }
    const int headerLength = uint8_t(head[8]) | (uint8_t(head[9]) << 8);
    const int recordLength = uint8_t(head[10]) | (uint8_t(head[11]) << 8);
    std::fseek(f, headerLength, SEEK_SET);
    char record[512];
    GXCHAR value[256];
    int64_t characters = 0;
    while (std::fread(record, 1, size_t(recordLength), f) == size_t(recordLength)) {
      if (record[0] == '*') continue;
      const char* v = record + 1;
      for (int length : lengths) {
        int n = length;
        while (n > 0 && v[n - 1] == ' ') --n;
        int k = 0;
        while (k < n && v[k] == ' ') ++k;  // numbers stand right-aligned
        for (int i = k; i < n; ++i) value[i - k] = table[uint8_t(v[i])];
        value[n - k] = 0;
        characters += n - k;
        v += length;
      }
    }
    benchmark::DoNotOptimize(characters);
    benchmark::DoNotOptimize(value);
    std::fclose(f);
  }
}


// ---------------------------------------------------------------------------
// ODBC.

const char kDriverLibrary[] = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
const char kStatement[] = "SELECT name, street, town, zip, amount FROM people";

// Runs a program with stdin and stdout redirected; its exit status, -1
// when it cannot start. cpu: the child's user and system seconds.
int RunChild(const std::vector<std::string>& args, const std::string& in, const std::string& out, double* cpu) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  if (cpu)
    *cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The driver list, the data source KvBench and its table of 10,000 rows,
// made once through isql itself; empty when that fails (the reason).
const std::string& OdbcSetupError() {
  static const std::string error = []() -> std::string {
    const std::string f = Folder();
    std::ofstream(f + "/odbcinst.ini") << "[KvSQLite]\nDriver=" << kDriverLibrary << "\nDontDLClose=1\n";
    std::ofstream(f + "/odbc.ini") << "[KvBench]\nDriver=KvSQLite\nDatabase=" << f << "/people.db\n";
    if (access(kDriverLibrary, R_OK) != 0) return "the SQLite ODBC driver is not installed (libsqliteodbc)";
    std::ofstream(f + "/make.sql")
        << "CREATE TABLE people (name VARCHAR(20), street VARCHAR(30), town VARCHAR(20), zip VARCHAR(6), "
           "amount NUMERIC(10,2))\n"
        << "WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < " << (kOdbcRecords - 1)
        << ") INSERT INTO people SELECT 'Person ' || i, (i % 97) || ' Long Street, Flat ' || (i % 13), "
           "'Town' || (i % 500), CAST(10000 + i % 89999 AS TEXT), (i % 1000) + 0.5 FROM c\n";
    std::ofstream(f + "/query.sql") << kStatement << "\n";
    if (RunChild({"isql", "-b", "KvBench"}, f + "/make.sql", f + "/make.out", nullptr) != 0)
      return "isql does not run or cannot make the table (unixodbc)";
    return {};
  }();
  return error;
}

void BM_OdbcDriver(benchmark::State& state) {
  if (!OdbcSetupError().empty()) {
    state.SkipWithError(OdbcSetupError().c_str());
    return;
  }
  mrgOdbcInit();
  const std::u16string statement = kvos::ToUtf16(kStatement);
  GXSTR text = mrgJoinSourceText(nullptr, u"DSN=KvBench", statement.c_str());
  GXCHAR buffer[256];
  for (auto _ : state) {
    MERGESRCSTR* s = mrgOpenSource(HWND(), text, MRG_DRIVER_ODBC);
    if (!s) {
      state.SkipWithError("the ODBC source does not open");
      break;
    }
    int64_t characters = 0, records = 0;
    for (int32_t ok = mrgFirstRecord(s, MRG_SELECT_ALL); ok; ok = mrgNextRecord(s)) {
      ++records;
      for (int32_t f = 0; f < s->fieldCount; ++f) characters += mrgFieldText(s, mrgFieldByIndex(f), buffer, 256);
    }
    benchmark::DoNotOptimize(characters);
    mrgCloseSource(s);
    if (records != kOdbcRecords) {
      state.SkipWithError("the ODBC source did not give every record");
      break;
    }
  }
  vmFree(text);
}

// isql's own query: the statement on the same data source, every row
// printed (fields separated by commas) into a file.
void BM_OdbcIsql(benchmark::State& state) {
  if (!OdbcSetupError().empty()) {
    state.SkipWithError(OdbcSetupError().c_str());
    return;
  }
  const std::string f = Folder();
  double cpuTotal = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    double cpu = 0;
    const int status = RunChild({"isql", "-b", "-d,", "KvBench"}, f + "/query.sql", f + "/query.out", &cpu);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) {
      state.SkipWithError("isql failed");
      break;
    }
    state.SetIterationTime(wall);
    cpuTotal += cpu;
  }
  // The rows isql printed, to be sure it read them all.
  std::ifstream out(f + "/query.out");
  int64_t lines = 0;
  for (std::string line; std::getline(out, line);) lines += !line.empty();
  if (lines < kOdbcRecords) state.SkipWithError("isql did not print every row");
  if (state.iterations() > 0) state.counters["cpu_s"] = cpuTotal / double(state.iterations());
}

BENCHMARK(BM_CsvDriver)->Arg(1252)->Arg(65001)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvLineLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbfDriver)->Arg(1252)->Arg(65001)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbfNoPageDriver)->Arg(65001)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbfRecordLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvSplitLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbfFieldLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdbcDriver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdbcIsql)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  using kvbench::Pair;
  const int r = kvbench::RunWithRatios(argc, argv,
                                {Pair{"100,000 CSV records, Windows-1252 / getline", "BM_CsvDriver/1252",
                                      "BM_CsvLineLoop", 2.0},
                                 Pair{"100,000 CSV records, UTF-8 / getline", "BM_CsvDriver/65001",
                                      "BM_CsvLineLoop", 2.0},
                                 Pair{"100,000 dBASE records, Windows-1252 / fread", "BM_DbfDriver/1252",
                                      "BM_DbfRecordLoop", 2.0},
                                 Pair{"100,000 dBASE records, UTF-8 / fread", "BM_DbfDriver/65001",
                                      "BM_DbfRecordLoop", 2.0},
                                 Pair{"100,000 dBASE records naming no page, UTF-8 / fread",
                                      "BM_DbfNoPageDriver/65001", "BM_DbfRecordLoop", 2.0},
                                 // The same work done plainly (see the top).
                                 Pair{"CSV, Windows-1252 / getline, fields cut and widened", "BM_CsvDriver/1252",
                                      "BM_CsvSplitLoop", 2.0},
                                 Pair{"CSV, UTF-8 / getline, fields cut and widened", "BM_CsvDriver/65001",
                                      "BM_CsvSplitLoop", 2.0},
                                 Pair{"dBASE, Windows-1252 / fread, fields trimmed and widened", "BM_DbfDriver/1252",
                                      "BM_DbfFieldLoop", 2.0},
                                 Pair{"dBASE, UTF-8 / fread, fields trimmed and widened", "BM_DbfDriver/65001",
                                      "BM_DbfFieldLoop", 2.0},
                                 Pair{"10,000 ODBC records / isql's own query", "BM_OdbcDriver",
                                      "BM_OdbcIsql/manual_time", 3.0}});
  // The files and their folder go with the run.
  std::remove((Folder() + "/people.csv").c_str());
  std::remove((Folder() + "/people.dbf").c_str());
  std::remove((Folder() + "/nopage.dbf").c_str());
  mrgOdbcShutdown();
  for (const char* name : {"people.db", "odbcinst.ini", "odbc.ini", "make.sql", "make.out", "query.sql", "query.out"})
    std::remove((Folder() + "/" + name).c_str());
  rmdir(Folder().c_str());
  return r;
}
