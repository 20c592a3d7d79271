// The ODBC merge driver: the result set of one SQL statement over an ODBC
// connection, fetched forward only, every column bound as wide text. The
// driver manager (unixODBC's libodbc) is loaded the first time a source
// needs it, so that runs without ODBC sources never map it.
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "data/datares.h"
#include "data/merge.h"
#include "data/odbc.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxwin.h"
#include "kvos/trace.h"
#include "kvos/utf.h"

namespace {

// The driver manager's types and values as its interface defines them
// (64-bit unixODBC: lengths are longs; wide characters are UTF-16 units).
using SQLRETURN = int16_t;
using SQLSMALLINT = int16_t;
using SQLUSMALLINT = uint16_t;
using SQLINTEGER = int32_t;
using SQLLEN = long;
using SQLULEN = unsigned long;
using SQLHANDLE = void*;
using SQLHENV = void*;
using SQLHDBC = void*;
using SQLHSTMT = void*;
using SQLHWND = void*;
using SQLPOINTER = void*;
using SQLWCHAR = char16_t;
constexpr SQLHANDLE SQL_NULL_HANDLE = nullptr;
constexpr SQLHENV SQL_NULL_HENV = nullptr;
constexpr SQLHDBC SQL_NULL_HDBC = nullptr;
constexpr SQLHSTMT SQL_NULL_HSTMT = nullptr;
constexpr SQLSMALLINT SQL_HANDLE_ENV = 1, SQL_HANDLE_DBC = 2, SQL_HANDLE_STMT = 3;
constexpr SQLINTEGER SQL_ATTR_ODBC_VERSION = 200;
constexpr long SQL_OV_ODBC3 = 3;
constexpr SQLINTEGER SQL_NTS = -3;
constexpr SQLUSMALLINT SQL_DRIVER_NOPROMPT = 0, SQL_DRIVER_PROMPT = 2;
constexpr SQLSMALLINT SQL_C_WCHAR = -8;
constexpr SQLLEN SQL_NULL_DATA = -1;
constexpr SQLRETURN SQL_NO_DATA = 100;
constexpr SQLUSMALLINT SQL_UNBIND = 2;
// True for 0 (success) and 1 (success with information, such as a truncated string), the two
// values that differ only in the lowest bit. SQL_NO_DATA (100) and the negative error codes fail
// the test, so the callers that care check for the end of the rows separately.
inline bool SQL_SUCCEEDED(SQLRETURN r) { return (r & ~1) == 0; }

// The driver manager's entry points, bound by name.
struct OdbcApi {
  // Set before the first load attempt, so a failed load is not repeated for each later source.
  bool tried = false;
  // Non-null after LoadApi only when all the entry points below are bound, so code that runs
  // behind Environment calls them without testing each pointer.
  void* library = nullptr;
  SQLRETURN (*AllocHandle)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*) = nullptr;
  SQLRETURN (*SetEnvAttr)(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) = nullptr;
  SQLRETURN (*FreeHandle)(SQLSMALLINT, SQLHANDLE) = nullptr;
  SQLRETURN (*DriverConnectW)(SQLHDBC, SQLHWND, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*,
                              SQLUSMALLINT) = nullptr;
  SQLRETURN (*Disconnect)(SQLHDBC) = nullptr;
  SQLRETURN (*TablesW)(SQLHSTMT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*,
                       SQLSMALLINT) = nullptr;
  SQLRETURN (*ExecDirectW)(SQLHSTMT, SQLWCHAR*, SQLINTEGER) = nullptr;
  SQLRETURN (*NumResultCols)(SQLHSTMT, SQLSMALLINT*) = nullptr;
  SQLRETURN (*DescribeColW)(SQLHSTMT, SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLSMALLINT*, SQLULEN*,
                            SQLSMALLINT*, SQLSMALLINT*) = nullptr;
  SQLRETURN (*BindCol)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*) = nullptr;
  SQLRETURN (*Fetch)(SQLHSTMT) = nullptr;
  SQLRETURN (*CloseCursor)(SQLHSTMT) = nullptr;
  SQLRETURN (*FreeStmt)(SQLHSTMT, SQLUSMALLINT) = nullptr;
  SQLRETURN (*GetDiagRecW)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLWCHAR*, SQLINTEGER*, SQLWCHAR*, SQLSMALLINT,
                           SQLSMALLINT*) = nullptr;
  SQLRETURN (*DriversW)(SQLHENV, SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLWCHAR*, SQLSMALLINT,
                        SQLSMALLINT*) = nullptr;
};

OdbcApi g_api;
SQLHENV g_env = SQL_NULL_HENV;
// Calls before mrgOdbcInit or after mrgOdbcShutdown cannot create an environment while this is
// false.
bool g_wanted = false;  // mrgOdbcInit was called: the environment is made on first need
std::u16string g_error;

// The slot's own type supplies the function signature for the cast. The result lets LoadApi chain
// the look-ups with && and stop at the first missing name.
template <typename F>
bool Bind(F* slot, const char* name) {
  *slot = reinterpret_cast<F>(dlsym(g_api.library, name));
  return *slot != nullptr;
}

// Later calls answer from the outcome of the first attempt, success or failure.
bool LoadApi() {
  if (g_api.tried) return g_api.library != nullptr;
  g_api.tried = true;
  // The versioned name comes first because the plain one is usually installed with development
  // packages only. RTLD_NOW resolves the library's symbols here, so an unusable library fails at
  // loading and not in the middle of a query.
  for (const char* name : {"libodbc.so.2", "libodbc.so"})
    if ((g_api.library = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
  if (!g_api.library) {
    kvos::Trace("odbc: the driver manager cannot be loaded");
    return false;
  }
  // The driver manager loads its installer library (which reads the driver
  // and data source lists) for each look-up and unloads it afterwards; the
  // lists it caches stay allocated and are lost with it each time. Kept
  // loaded for the process's life, it finds its caches again.
  for (const char* name : {"libodbcinst.so.2", "libodbcinst.so"})
    if (dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) break;
  const bool all = Bind(&g_api.AllocHandle, "SQLAllocHandle") && Bind(&g_api.SetEnvAttr, "SQLSetEnvAttr") &&
                   Bind(&g_api.FreeHandle, "SQLFreeHandle") && Bind(&g_api.DriverConnectW, "SQLDriverConnectW") &&
                   Bind(&g_api.Disconnect, "SQLDisconnect") && Bind(&g_api.TablesW, "SQLTablesW") &&
                   Bind(&g_api.ExecDirectW, "SQLExecDirectW") && Bind(&g_api.NumResultCols, "SQLNumResultCols") &&
                   Bind(&g_api.DescribeColW, "SQLDescribeColW") && Bind(&g_api.BindCol, "SQLBindCol") &&
                   Bind(&g_api.Fetch, "SQLFetch") && Bind(&g_api.CloseCursor, "SQLCloseCursor") &&
                   Bind(&g_api.FreeStmt, "SQLFreeStmt") && Bind(&g_api.GetDiagRecW, "SQLGetDiagRecW") &&
                   Bind(&g_api.DriversW, "SQLDriversW");
  // A library lacking even one entry point counts as absent. Nulling the handle makes this call
  // and the later ones answer false, which keeps the slots already filled from being used after
  // the unload.
  if (!all) {
    dlclose(g_api.library);
    g_api.library = nullptr;
  }
  return g_api.library != nullptr;
}

// The environment, made on first need once mrgOdbcInit asked for it.
bool Environment() {
  if (g_env != SQL_NULL_HENV) return true;
  if (!g_wanted || !LoadApi()) return false;
  // g_env doubles as the "already made" flag, so each failure below must put it back to null;
  // otherwise the next call would return true with an unusable handle.
  if (!SQL_SUCCEEDED(g_api.AllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &g_env))) {
    g_env = SQL_NULL_HENV;
    return false;
  }
  // The version has to be declared before a connection handle can be allocated from the
  // environment. The number itself travels in the pointer argument; it is not an address to read
  // from.
  if (!SQL_SUCCEEDED(g_api.SetEnvAttr(g_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
    g_api.FreeHandle(SQL_HANDLE_ENV, g_env);
    g_env = SQL_NULL_HENV;
    return false;
  }
  return true;
}

// Drops const because the ODBC prototypes take even their input strings through non-const
// pointers.
SQLWCHAR* W(const char16_t* s) { return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(s)); }

// One result column and the memory its values arrive in. While the column is bound the driver
// holds the addresses of buffer and indicator, so neither the buffer nor the vector of columns may
// be resized or cleared before mrgOdbcCloseCursor has unbound them.
struct MRGCOLSTR {
  // Width in characters as the driver describes it; 0 when it is unknown or above 65536.
  int32_t size = 0;
  std::u16string name;
  // False for a column without a usable name; mrgOdbcColumn then finds it by index only.
  bool named = false;
  std::vector<char16_t> buffer;
  // Written by each fetch: SQL_NULL_DATA for a null value, a length otherwise. It starts as null
  // so that a column not fetched yet reads as having no value.
  SQLLEN indicator = SQL_NULL_DATA;
};

// The state behind one connected source, owned through the source's driverState. cursorOpen,
// columnsBound and rowsFetched describe the current execution of the statement, while described,
// columns and namesRow outlast a re-execution.
struct ODBCSRCSTR {
  int32_t connected = 0;
  SQLHDBC connection = SQL_NULL_HDBC;
  SQLHSTMT statement = SQL_NULL_HSTMT;
  std::u16string statementText;
  int16_t columnCount = 0;
  int32_t cursorOpen = 0;
  int32_t columnsBound = 0;
  // Rows read since the last execution; 0 means that the buffers hold no current row.
  int32_t rowsFetched = 0;
  // The row whose values serve as column names, or 0 when the names are those of the result set
  // itself.
  int32_t namesRow = 0;
  bool described = false;
  std::vector<MRGCOLSTR> columns;
};

// Null for a null source, a source of another driver and one that is not connected. The public
// operations use this as their guard before touching the ODBC state.
ODBCSRCSTR* State(MERGESRCSTR* source) {
  return source && mrgIsOdbcDriver(source->driver) ? static_cast<ODBCSRCSTR*>(source->driverState) : nullptr;
}

void mrgOdbcClearError() { g_error.clear(); }

// Replaces the error text with all the messages of the handle, parted by blank lines. It must run
// before another ODBC call on the same handle, since such a call discards the pending diagnostics.
void mrgOdbcCollectDiagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  mrgOdbcClearError();
  if (!handle) return;
  std::vector<char16_t> message(4092, 0);
  // Diagnostic records are numbered from 1; the loop ends when the next number has no record.
  for (SQLSMALLINT record = 1;; ++record) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(g_api.GetDiagRecW(type, handle, record, state, &native, W(message.data()),
                                         SQLSMALLINT(message.size()), &length)))
      break;
    if (!g_error.empty()) g_error += u"\r\n\r\n";
    // For a message longer than the buffer the reported length is the full one, so it is clamped
    // to what was stored: a length of 5000 keeps 4091 units, the last unit being the terminator.
    g_error += std::u16string(message.data(), std::min<size_t>(size_t(length > 0 ? length : 0), message.size() - 1));
  }
}

// Whether the first diagnostic of the handle says the driver manager
// refused to prompt: with no window to own a prompt, unixODBC answers a
// prompting connect with an invalid option (HY092) or completion (HY110),
// a missing feature (HYC00) or a failed dialog (IM008).
bool PromptRefused(SQLSMALLINT type, SQLHANDLE handle) {
  SQLWCHAR state[6] = {};
  SQLINTEGER native = 0;
  // Only the state code matters here. A message cut to two units still counts as success, and
  // reading a record does not remove it, so mrgOdbcCollectDiagnostics can read it again
  // afterwards.
  SQLWCHAR message[2] = {};
  SQLSMALLINT length = 0;
  const SQLRETURN r = g_api.GetDiagRecW(type, handle, 1, state, &native, message, 2, &length);
  if (!SQL_SUCCEEDED(r)) return false;
  const std::u16string s(state, 5);
  return s == u"HY092" || s == u"HY110" || s == u"HYC00" || s == u"IM008";
}

// Ends the current result set and makes the driver forget the column buffers. The flags allow
// repeated calls, as closing a cursor that is not open is an error in ODBC. Code that clears or
// resizes the columns calls this first.
void mrgOdbcCloseCursor(ODBCSRCSTR* s) {
  if (s->cursorOpen) g_api.CloseCursor(s->statement);
  if (s->columnsBound) g_api.FreeStmt(s->statement, SQL_UNBIND);
  s->cursorOpen = 0;
  s->columnsBound = 0;
}

// Runs the statement from the start, which is also how a forward-only source gets back to an
// earlier row. The old cursor has to be closed first because a statement with an open cursor
// cannot be executed again. The bindings go too, and the next mrgOdbcFetch makes them anew.
bool mrgOdbcExecute(ODBCSRCSTR* s) {
  mrgOdbcCloseCursor(s);
  std::u16string text = s->statementText;
  if (!SQL_SUCCEEDED(g_api.ExecDirectW(s->statement, W(text.c_str()), SQL_NTS))) {
    mrgOdbcCollectDiagnostics(SQL_HANDLE_STMT, s->statement);
    return false;
  }
  s->rowsFetched = 0;
  s->cursorOpen = 1;
  return true;
}

bool mrgOdbcBind(ODBCSRCSTR* s) {
  if (s->columnsBound) return true;
  for (size_t c = 0; c < s->columns.size(); ++c) {
    MRGCOLSTR& col = s->columns[c];
    // Room for the value, its terminator and one more unit that the driver is not told about. A
    // size of 10 gives 12 units, of which 11 (22 bytes) are announced: ten characters and the
    // terminator. An unknown size gives 4098 units.
    col.buffer.assign(size_t(col.size > 0 ? col.size : 4096) + 2, u'\0');
    col.indicator = SQL_NULL_DATA;
    if (!SQL_SUCCEEDED(g_api.BindCol(s->statement, SQLUSMALLINT(c + 1), SQL_C_WCHAR, col.buffer.data(),
                                     SQLLEN((col.buffer.size() - 1) * sizeof(char16_t)), &col.indicator))) {
      mrgOdbcCollectDiagnostics(SQL_HANDLE_STMT, s->statement);
      // columnsBound is still 0 here, so mrgOdbcCloseCursor would skip the columns bound so far;
      // they are released at once. The diagnostics are collected before this call because it would
      // discard them.
      g_api.FreeStmt(s->statement, SQL_UNBIND);
      return false;
    }
  }
  s->columnsBound = 1;
  return true;
}

// Declared ahead because the two call each other: describing with a names row fetches rows, and
// fetching makes sure that the columns are described.
bool mrgOdbcFetch(MERGESRCSTR* source, ODBCSRCSTR* s);

// Describes the result's columns; with names row r >= 1 their names become
// that row's values.
bool mrgOdbcDescribe(MERGESRCSTR* source, ODBCSRCSTR* s, int32_t r) {
  // A negative r asks for whatever description exists and runs nothing when there is one. Asking
  // for another names row than the current one executes the statement again and rebuilds the
  // columns, which invalidates pointers that mrgOdbcColumn returned earlier.
  if (s->described && (r < 0 || r == s->namesRow)) return true;
  if (r < 0) r = 0;
  // Has to come before the columns are cleared: the driver may still hold addresses inside their
  // buffers.
  mrgOdbcCloseCursor(s);
  s->columns.clear();
  s->described = false;
  if (!mrgOdbcExecute(s)) return false;
  SQLSMALLINT n = 0;
  if (!SQL_SUCCEEDED(g_api.NumResultCols(s->statement, &n)) || n < 0) {
    mrgOdbcCollectDiagnostics(SQL_HANDLE_STMT, s->statement);
    return false;
  }
  s->columns.resize(size_t(n));
  s->columnCount = n;
  std::vector<char16_t> name(4096, 0);
  // ODBC numbers columns from 1, the vector from 0. A column that cannot be described or has an
  // empty name keeps its defaults and does not make the whole description fail.
  for (SQLSMALLINT c = 0; c < n; ++c) {
    SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    if (SQL_SUCCEEDED(g_api.DescribeColW(s->statement, SQLUSMALLINT(c + 1), W(name.data()), SQLSMALLINT(name.size()),
                                         &length, &type, &size, &digits, &nullable)) &&
        length > 0) {
      s->columns[size_t(c)].name.assign(name.data(), std::min<size_t>(size_t(length), name.size() - 1));
      s->columns[size_t(c)].named = true;
      // A size past what a merge field can hold reads through the 4,096-unit buffer.
      s->columns[size_t(c)].size = size > 65536 ? 0 : int32_t(size);
    }
  }
  // Set before the names row is read, because mrgOdbcFetch calls back into this function with -1.
  // With the flag still false that call would execute the statement and rebuild the columns once
  // more.
  s->described = true;
  s->namesRow = 0;
  source->fieldCount = n;
  if (r >= 1) {
    int32_t row = 0;
    while (row < r && mrgOdbcFetch(source, s)) ++row;
    for (MRGCOLSTR& col : s->columns) {
      // With r = 2 two rows are fetched and the buffers hold the second one, whose values become
      // the names. If the result has fewer than r rows, all the names are empty; a null value
      // gives an empty name as well.
      col.name = row == r && col.indicator != SQL_NULL_DATA ? std::u16string(col.buffer.data()) : std::u16string();
      col.named = true;
    }
    s->namesRow = r;
  }
  return true;
}

// Reads the next row into the column buffers, overwriting the previous one. The order matters: the
// description supplies the buffer sizes, an open cursor is needed to fetch from, and the buffers
// must be bound before the row arrives. A first description leaves its cursor open, so the
// statement is not executed twice.
bool mrgOdbcFetch(MERGESRCSTR* source, ODBCSRCSTR* s) {
  if (!mrgOdbcDescribe(source, s, -1)) return false;
  if (!s->cursorOpen && !mrgOdbcExecute(s)) return false;
  if (!mrgOdbcBind(s)) return false;
  const SQLRETURN r = g_api.Fetch(s->statement);
  if (SQL_SUCCEEDED(r)) {
    ++s->rowsFetched;
    return true;
  }
  // The end of the rows returns false like an error does, but leaves the error text as it was.
  if (r != SQL_NO_DATA) mrgOdbcCollectDiagnostics(SQL_HANDLE_STMT, s->statement);
  return false;
}

// Looks a field up by name when one is given, otherwise by its zero-based index. Names are
// compared with case and the first match wins. The pointer holds until the columns are described
// again.
MRGCOLSTR* mrgOdbcColumn(MERGESRCSTR* source, ODBCSRCSTR* s, MRGFIELD field) {
  if (!mrgOdbcDescribe(source, s, -1)) return nullptr;
  if (field.name) {
    for (MRGCOLSTR& c : s->columns)
      if (c.named && c.name == field.name) return &c;
    return nullptr;
  }
  return field.index >= 0 && size_t(field.index) < s->columns.size() ? &s->columns[size_t(field.index)] : nullptr;
}

// The tables of the connection, for the table chooser.
std::vector<std::u16string> mrgOdbcListTables(ODBCSRCSTR* s) {
  // Uses the source's statement handle before its own statement has run. The cursor and binding
  // made here are not recorded in the state's flags, so this function has to release them itself
  // at the end.
  std::vector<std::u16string> names;
  if (!SQL_SUCCEEDED(g_api.TablesW(s->statement, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0))) {
    mrgOdbcCollectDiagnostics(SQL_HANDLE_STMT, s->statement);
    return names;
  }
  std::vector<char16_t> name(1024 + 1, 0);
  SQLLEN indicator = 0;
  // Column 3 of the table catalogue result is the table name. The buffer has one unit more than
  // the driver is told.
  if (SQL_SUCCEEDED(g_api.BindCol(s->statement, 3, SQL_C_WCHAR, name.data(), SQLLEN(1024 * sizeof(char16_t)),
                                  &indicator))) {
    SQLRETURN r;
    while (SQL_SUCCEEDED(r = g_api.Fetch(s->statement)))
      names.push_back(indicator == SQL_NULL_DATA ? std::u16string() : std::u16string(name.data()));
    // A list broken off by an error is dropped as a whole, so the chooser does not show a partial
    // one.
    if (r != SQL_NO_DATA) {
      mrgOdbcCollectDiagnostics(SQL_HANDLE_STMT, s->statement);
      names.clear();
    }
  } else {
    mrgOdbcCollectDiagnostics(SQL_HANDLE_STMT, s->statement);
  }
  g_api.CloseCursor(s->statement);
  g_api.FreeStmt(s->statement, SQL_UNBIND);
  return names;
}

// Asks for a table (dialog 30025); the statement that selects it, or empty.
std::u16string mrgOdbcChooseTable(HWND owner, ODBCSRCSTR* s) {
  const std::vector<std::u16string> names = mrgOdbcListTables(s);
  if (names.empty()) return std::u16string();
  std::vector<const char16_t*> entries;
  // These are pointers into the strings of names, which therefore has to stay unchanged until the
  // dialog has closed.
  for (const std::u16string& n : names) entries.push_back(n.c_str());
  GXGENDIALOGSTR items[1] = {};
  items[0].kind = GXDLG_KIND_LIST;
  items[0].entries = entries.data();
  items[0].entryCount = int32_t(entries.size());
  items[0].value = 0;
  items[0].flags = GXDLG_CHANGED;
  if (!gxGenDialogBox(dataResourceModule(), MRG_DLG_CHOOSE_TABLE, owner ? owner : GetFocus(), nullptr, items, 1, 0))
    return std::u16string();
  const int64_t chosen = items[0].value;
  if (chosen < 0 || size_t(chosen) >= names.size()) return std::u16string();
  // The name is an identifier in double quotes, each quote in it doubled:
  // whatever a table is called, it names that table and nothing else.
  std::u16string quoted;
  // A table called a"b gives SELECT * FROM "a""b".
  for (char16_t c : names[size_t(chosen)]) quoted += c == u'"' ? std::u16string(u"\"\"") : std::u16string(1, c);
  return u"SELECT * FROM \"" + quoted + u"\"";
}

// Releases in the order ODBC demands: the statement, then the connection's link, then its handle.
// Each step tests whether its part exists, so mrgOdbcConnect can pass a state that is only partly
// set up.
void FreeState(ODBCSRCSTR* s) {
  if (!s) return;
  if (s->statement != SQL_NULL_HSTMT) {
    mrgOdbcCloseCursor(s);
    g_api.FreeHandle(SQL_HANDLE_STMT, s->statement);
  }
  if (s->connected) g_api.Disconnect(s->connection);
  if (s->connection != SQL_NULL_HDBC) g_api.FreeHandle(SQL_HANDLE_DBC, s->connection);
  delete s;
}

}  // namespace

void mrgOdbcInit() { g_wanted = true; }

void mrgOdbcShutdown() {
  // The driver manager refuses to free an environment that still has connections, so the sources
  // have to be disconnected before. The library stays loaded, and a later mrgOdbcInit allows a new
  // environment without loading it again.
  if (g_env != SQL_NULL_HENV) g_api.FreeHandle(SQL_HANDLE_ENV, g_env);
  g_env = SQL_NULL_HENV;
  g_wanted = false;
}

// The pointer leads into the shared error text and holds only until the next operation clears or
// replaces that text.
GXCSTR mrgGetOdbcErrorText() { return g_error.empty() ? nullptr : g_error.c_str(); }

// Opens the connection, settles the statement, hands the state to the source and executes the
// statement once, so that a bad statement fails here and not at the first record. On the failing
// paths after its allocation the state is freed again and the result is 0.
int32_t mrgOdbcConnect(MERGESRCSTR* source, int32_t driver) {
  if (!source || !mrgIsOdbcDriver(driver)) return 0;
  mrgOdbcClearError();
  if (!Environment()) {
    g_error = u"The ODBC driver manager is not available.";
    return 0;
  }
  GXCSTR connectionPart = nullptr, statementPart = nullptr;
  mrgSplitSourceText(source->sourceText, &connectionPart, &statementPart);
  // Remembers whether the source text had both parts; if not, it is rebuilt below from what the
  // connection and the table chooser supplied.
  const bool complete = connectionPart && statementPart;
  std::u16string connection = connectionPart ? connectionPart : u"";
  auto* s = new (std::nothrow) ODBCSRCSTR();
  if (!s) return 0;
  if (!SQL_SUCCEEDED(g_api.AllocHandle(SQL_HANDLE_DBC, g_env, &s->connection))) {
    s->connection = SQL_NULL_HDBC;
    FreeState(s);
    return 0;
  }
  std::vector<char16_t> completed(4098, 0);
  SQLSMALLINT completedLength = 0;
  // An empty connection string has to prompt whatever the driver code is, as there is nothing to
  // connect with.
  const SQLUSMALLINT prompt = connection.empty() || driver == MRG_DRIVER_ODBC_PROMPT ? SQL_DRIVER_PROMPT
                                                                                      : SQL_DRIVER_NOPROMPT;
  // The driver manager writes the completed connection string, including what a prompt added, into
  // completed.
  auto connect = [&](const std::u16string& text, SQLUSMALLINT mode) {
    return g_api.DriverConnectW(s->connection, nullptr, W(text.c_str()), SQL_NTS, W(completed.data()),
                                SQLSMALLINT(completed.size() - 1), &completedLength, mode);
  };
  // SQL_NO_DATA is the answer to a prompt the user cancelled, so the condition below does not
  // follow it with an attempt without a prompt.
  SQLRETURN r = connect(connection, prompt);
  // Prompts need a window the driver manager can use; one that refuses to
  // prompt connects with what the user gave without asking. Nothing given
  // names the default data source, which the driver manager knows as the
  // data source "DEFAULT" (an empty string it refuses as naming none).
  if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA && prompt == SQL_DRIVER_PROMPT &&
      PromptRefused(SQL_HANDLE_DBC, s->connection)) {
    kvos::Trace("odbc: the driver manager cannot prompt; connecting without a prompt");
    r = connect(connection.empty() ? std::u16string(u"DSN=DEFAULT") : connection, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(r)) {
      mrgOdbcCollectDiagnostics(SQL_HANDLE_DBC, s->connection);
      std::fprintf(stderr,
                   "ODBC connection failed: the driver manager cannot show its prompt here, and %s: %s\n",
                   connection.empty() ? "the default data source does not connect"
                                      : "the connection string given does not connect",
                   kvos::ToUtf8(g_error).c_str());
    }
  } else if (!SQL_SUCCEEDED(r)) {
    mrgOdbcCollectDiagnostics(SQL_HANDLE_DBC, s->connection);
  }
  if (!SQL_SUCCEEDED(r)) {
    FreeState(s);
    return 0;
  }
  s->connected = 1;
  // Keeps the string the driver manager completed, so that the source text rebuilt below names the
  // data source and a later connect need not ask for it.
  if (connection.empty()) connection = completed.data();
  if (!SQL_SUCCEEDED(g_api.AllocHandle(SQL_HANDLE_STMT, s->connection, &s->statement))) {
    s->statement = SQL_NULL_HSTMT;
    mrgOdbcCollectDiagnostics(SQL_HANDLE_DBC, s->connection);
    FreeState(s);
    return 0;
  }
  s->statementText = statementPart && driver != MRG_DRIVER_ODBC_PROMPT ? statementPart : mrgOdbcChooseTable(source->owner, s);
  // Empty when no table was chosen or none could be listed, which ends the connect as a failure.
  if (s->statementText.empty()) {
    FreeState(s);
    return 0;
  }
  if (!complete) {
    // When joining fails the source keeps its old text and stays usable for this connection.
    GXSTR joined = mrgJoinSourceText(nullptr, connection.c_str(), s->statementText.c_str());
    if (joined) {
      vmFree(source->sourceText);
      source->sourceText = joined;
    }
  }
  // The prompting code is stored as the plain ODBC one, so connecting again with the stored code
  // uses the source text instead of asking.
  source->driver = int16_t(driver == MRG_DRIVER_ODBC_PROMPT ? MRG_DRIVER_ODBC : driver);
  source->driverState = s;
  // The source already points to the state here, so the pointer is taken back before the state is
  // freed; a later mrgOdbcDisconnect would otherwise free it a second time.
  if (!mrgOdbcExecute(s)) {
    source->driverState = nullptr;
    FreeState(s);
    return 0;
  }
  return source->driver;
}

void mrgOdbcDisconnect(MERGESRCSTR* source) {
  ODBCSRCSTR* s = State(source);
  if (!s) return;
  FreeState(s);
  // Makes State answer null from now on, which turns a repeated disconnect into a no-op.
  source->driverState = nullptr;
}

int32_t mrgOdbcFirst(MERGESRCSTR* source) {
  ODBCSRCSTR* s = State(source);
  if (!s) return 0;
  mrgOdbcClearError();
  // A freshly connected source has an executed statement and no row read, so that execution is
  // used as it is. In the other cases the statement runs again to return to the first row.
  if ((s->rowsFetched > 0 || !s->cursorOpen) && !mrgOdbcExecute(s)) return 0;
  if (!mrgOdbcFetch(source, s)) return 0;
  const int32_t k = mrgFirstSelected(source);
  if (k < 1) return 0;
  // One row has been fetched by now. If the first selected record is 3, the loop fetches two more
  // and currentRecord ends at 3; a result shorter than that returns 0.
  source->currentRecord = 1;
  while (source->currentRecord < k) {
    if (!mrgOdbcFetch(source, s)) return 0;
    ++source->currentRecord;
  }
  return 1;
}

int32_t mrgOdbcNext(MERGESRCSTR* source) {
  ODBCSRCSTR* s = State(source);
  if (!s) return 0;
  // Without a selection the next record is simply the following one; otherwise the selection
  // decides, and its answer may lie before the current record.
  const int32_t k = source->selectionMode == MRG_SELECT_ALL ? source->currentRecord + 1 : mrgNextSelected(source);
  if (k < 0) return 0;
  if (k <= source->currentRecord) {
    // Forward only: an earlier record is reached from the start again.
    if (!mrgOdbcExecute(s)) return 0;
    // Going from record 5 to record 2 runs the statement again, sets the count to 0 and fetches
    // two rows. currentRecord rises with each successful fetch, so after a failure it still names
    // the last row reached.
    source->currentRecord = 0;
  }
  while (source->currentRecord < k) {
    if (!mrgOdbcFetch(source, s)) return 0;
    ++source->currentRecord;
  }
  return 1;
}

// Copies as much of the value as fits and returns its full length, so a caller can detect a cut:
// "Hello" with a size of 3 stores "He" and returns 5. An unknown field, a null value and an empty
// one all give 0.
int32_t mrgOdbcFieldText(MERGESRCSTR* source, MRGFIELD field, GXSTR buffer, int32_t size) {
  if (buffer && size > 0) buffer[0] = 0;
  ODBCSRCSTR* s = State(source);
  if (!s) return 0;
  mrgOdbcClearError();
  if (!s->cursorOpen && !mrgOdbcExecute(s)) return 0;
  MRGCOLSTR* col = mrgOdbcColumn(source, s, field);
  if (!col) return 0;
  // A field asked for before a row was read brings in the first row. The column pointer stays
  // valid across this fetch because the columns are already described.
  if (s->rowsFetched == 0 && !mrgOdbcFetch(source, s)) return 0;
  if (col->indicator == SQL_NULL_DATA || col->buffer.empty()) return 0;
  const std::u16string_view value(col->buffer.data());
  if (buffer && size > 0) {
    const size_t keep = std::min(value.size(), size_t(size - 1));
    std::memcpy(buffer, value.data(), keep * sizeof(char16_t));
    buffer[keep] = 0;
  }
  return int32_t(value.size());
}

// Probes with a two-unit buffer, since mrgOdbcFieldText reports the full length whatever fits. The
// result counts the terminator: 6 for "Hello", but 0 when there is no value or an empty one.
int32_t mrgOdbcFieldLength(MERGESRCSTR* source, MRGFIELD field) {
  char16_t two[2];
  const int32_t n = mrgOdbcFieldText(source, field, two, 2);
  return n > 0 ? n + 1 : 0;
}

int32_t mrgOdbcFieldWidth(MERGESRCSTR* source, MRGFIELD field) {
  ODBCSRCSTR* s = State(source);
  MRGCOLSTR* col = s ? mrgOdbcColumn(source, s, field) : nullptr;
  if (!col) return 0;
  // 32 stands in for a width that is unknown or was too large to keep.
  return col->size > 0 ? col->size : 32;
}

void mrgOdbcEnumFields(MERGESRCSTR* source, MRGENUMPROC callback, void* context, int32_t record) {
  ODBCSRCSTR* s = State(source);
  if (!s || !callback) return;
  mrgOdbcClearError();
  // A record of 1 or more takes the names from that row, 0 or less from the result set itself.
  // Switching between the two executes the statement again, so the row position is lost.
  if (!mrgOdbcDescribe(source, s, record < 0 ? 0 : record)) return;
  for (size_t c = 0; c < s->columns.size(); ++c)
    if (!callback(context, int32_t(c), s->columns[c].name.c_str())) break;
}

int32_t mrgOdbcCountRows(MERGESRCSTR* source) {
  ODBCSRCSTR* s = State(source);
  if (!s) return source ? source->recordCount : 0;
  mrgOdbcClearError();
  // Counting needs an execution with no row read and no column bound. The one left by
  // mrgOdbcConnect qualifies and is used directly; otherwise the statement runs again.
  if ((!s->cursorOpen || s->columnsBound || s->rowsFetched) && !mrgOdbcExecute(s)) return source->recordCount;
  // Counted without buffers: the columns are bound only by the next fetch.
  int32_t n = 0;
  SQLRETURN r;
  while (SQL_SUCCEEDED(r = g_api.Fetch(s->statement))) ++n;
  if (r != SQL_NO_DATA) mrgOdbcCollectDiagnostics(SQL_HANDLE_STMT, s->statement);
  // The rows are used up by the count, so the cursor is closed and the next read executes the
  // statement anew.
  mrgOdbcCloseCursor(s);
  source->recordCount = n;
  return n;
}

// ---------------------------------------------------------------------------
// The drivers that open files.

namespace {

constexpr SQLUSMALLINT SQL_FETCH_NEXT = 1, SQL_FETCH_FIRST = 2;
constexpr uint32_t kListLabel = 1191;       // the list's first entry (window library)
constexpr uint32_t kDatabaseExtensions = 1192;  // files that hold several tables

// Folds the letters A to Z only; other characters have to match exactly.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

bool SameNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// The value of "key=" among the attributes (pairs separated by zeros).
std::u16string Attribute(const std::vector<char16_t>& attributes, size_t length, std::u16string_view key) {
  // In "FileUsage=1", zero, "FileExtns=*.dbf", the first pair takes 11 units, so the next one
  // starts at 12. An empty pair ends the list. The caller has to put a zero at length, since each
  // pair is read up to its zero.
  for (size_t at = 0; at < length;) {
    const std::u16string_view pair(attributes.data() + at);
    const size_t eq = pair.find(u'=');
    if (eq != std::u16string_view::npos && SameNoCase(pair.substr(0, eq), key))
      return std::u16string(pair.substr(eq + 1));
    at += pair.size() + 1;
    if (pair.empty()) break;
  }
  return std::u16string();
}

std::vector<std::u16string> Split(std::u16string_view list) {
  std::vector<std::u16string> out;
  // The <= lets an empty last piece through: "a," gives "a" and "", and an empty list gives one
  // empty string. Users of the pieces therefore have to expect empty ones.
  for (size_t at = 0; at <= list.size();) {
    size_t next = list.find(u',', at);
    if (next == std::u16string_view::npos) next = list.size();
    out.emplace_back(list.substr(at, next - at));
    at = next + 1;
  }
  return out;
}

GXSTR Clone(const std::u16string& s) { return gxCloneString(nullptr, s.c_str()); }

}  // namespace

ODBCDRIVERSTR* mrgOdbcDriverList(int32_t* count) {
  // Cleared first so that the early returns below leave a count of 0.
  if (count) *count = 0;
  GXCHAR label[256] = {}, extensions[512] = {};
  if (gxLoadString(gxSysRes(), kListLabel, label, 256) <= 0 ||
      gxLoadString(gxSysRes(), kDatabaseExtensions, extensions, 512) <= 0)
    return nullptr;
  // Without the driver manager the list holds its first entry alone: the
  // merge files of the dialog's own types still attach.
  const bool odbc = Environment();
  const std::vector<std::u16string> databaseExtensions = Split(extensions);
  struct Entry {
    std::u16string display, driver;
    int32_t usage;
  };
  std::vector<Entry> entries = {{label, u"", 0}};
  std::vector<char16_t> description(8190 + 1, 0), attributes(8190 + 1, 0);
  // The first round asks for the first driver, later ones for the next. Drivers skipped with
  // continue advance as well, because the direction changes in the loop header.
  for (SQLUSMALLINT direction = SQL_FETCH_FIRST; odbc; direction = SQL_FETCH_NEXT) {
    SQLSMALLINT dn = 0, an = 0;
    if (!SQL_SUCCEEDED(g_api.DriversW(g_env, direction, description.data(), SQLSMALLINT(description.size() - 1), &dn,
                                      attributes.data(), SQLSMALLINT(attributes.size() - 1), &an)))
      break;
    // The driver manager may report the full length of attributes it had to cut, so the length is
    // limited to the buffer before the terminator is written there.
    const size_t attributeLength = std::min<size_t>(size_t(an > 0 ? an : 0), attributes.size() - 1);
    attributes[attributeLength] = 0;
    const std::u16string name(description.data());
    const std::u16string usageText = Attribute(attributes, attributeLength, u"FileUsage");
    const std::u16string fileExtensions = Attribute(attributes, attributeLength, u"FileExtns");
    const std::u16string connect = Attribute(attributes, attributeLength, u"ConnectFunctions");
    int32_t usage = 0;
    for (char16_t c : usageText) {
      // Stops at the first character that is not a digit, and once the value exceeds 1000, which
      // keeps it from overflowing. A missing attribute leaves 0 and the driver is skipped below.
      if (c < u'0' || c > u'9' || usage > 1000) break;
      usage = usage * 10 + (c - u'0');
    }
    // The second letter of ConnectFunctions tells whether the driver supports SQLDriverConnect,
    // the call mrgOdbcConnect depends on.
    if (connect.size() < 2 || Lower(connect[1]) != u'y' || usage <= 0) continue;
    std::vector<std::u16string> own;
    for (const std::u16string& e : Split(fileExtensions)) {
      const size_t dot = e.find(u'.');
      // "*.dbf" becomes "dbf", the form compared with the database extensions below.
      own.push_back(dot == std::u16string::npos ? e : e.substr(dot + 1));
    }
    // A driver that reports its files as tables is listed as a database driver when one of its
    // extensions is known to hold several tables.
    if (usage == 1)
      for (const std::u16string& e : own)
        for (const std::u16string& d : databaseExtensions)
          if (!e.empty() && SameNoCase(e, d)) usage = 2;
    std::u16string display = name;
    if (!fileExtensions.empty()) {
      // The extensions in the driver's own name give way to the full list: "Text Driver (*.txt)"
      // with "*.txt,*.csv" shows as "Text Driver (*.txt;*.csv)". The unchanged name is kept for
      // connecting.
      const size_t paren = name.rfind(u'(');
      display = paren == std::u16string::npos ? name : name.substr(0, paren);
      while (!display.empty() && display.back() == u' ') display.pop_back();
      std::u16string shown = fileExtensions;
      for (char16_t& c : shown)
        if (c == u',') c = u';';
      display += u" (" + shown + u")";
    }
    entries.push_back({display, name, usage});
  }
  auto* list = static_cast<ODBCDRIVERSTR*>(vmAlloc(uint32_t(entries.size() * sizeof(ODBCDRIVERSTR)), 0));
  if (!list) return nullptr;
  for (size_t i = 0; i < entries.size(); ++i) {
    // Cleared before the strings are copied, so an entry whose second copy fails holds null there
    // and not leftover memory when the list is freed.
    list[i] = ODBCDRIVERSTR{};
    list[i].displayName = Clone(entries[i].display);
    list[i].driverName = i ? Clone(entries[i].driver) : nullptr;
    list[i].fileUsage = entries[i].usage;
    if (!list[i].displayName || (i && !list[i].driverName)) {
      // Counts the current entry too, because one of its two strings may have been allocated.
      mrgOdbcFreeDriverList(list, int32_t(i + 1));
      return nullptr;
    }
  }
  int32_t kept = 0, paired = 0, dropped = 0;
  const char16_t* const* keep = gxLoadStringArray(dataResourceModule(), MRG_ODBC_KEPT_DRIVERS, &kept);
  const char16_t* const* pairs = gxLoadStringArray(dataResourceModule(), MRG_ODBC_PAIRED_DRIVERS, &paired);
  const char16_t* const* drop = gxLoadStringArray(dataResourceModule(), MRG_ODBC_DROPPED_DRIVERS, &dropped);
  // The filter works in place, so the entries from n on no longer belong to the list although the
  // block keeps its size.
  const int32_t n = mrgOdbcFilterDrivers(list, int32_t(entries.size()), keep, kept, pairs, paired, drop, dropped);
  if (count) *count = n;
  return list;
}
