// The ODBC merge driver through the merge-source operations, on a SQLite
// database the test makes through the driver manager with a private driver
// list (its own odbcinst.ini): 1,000 rows read forward, names and values,
// NULLs, column widths, the table chooser, and the errors a user meets.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/merge.h"
#include "data/mergecmds.h"
#include "data/odbc.h"
#include "doc/document.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "windows/docio.h"

extern const GXRESTABLE gxres_kvl;

// The driver manager's calls the test makes its database with.
extern "C" {
int16_t SQLAllocHandle(int16_t, void*, void**);
int16_t SQLSetEnvAttr(void*, int32_t, void*, int32_t);
int16_t SQLDriverConnectW(void*, void*, char16_t*, int16_t, char16_t*, int16_t, int16_t*, uint16_t);
int16_t SQLExecDirectW(void*, char16_t*, int32_t);
int16_t SQLDisconnect(void*);
int16_t SQLFreeHandle(int16_t, void*);
}

namespace {

using U16 = std::u16string;

const char* kDriverLibrary = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// The driver manager fixes where its driver list lies the first time any
// part of the process asks it: the private folder is named before main.
std::string* g_folder = [] {
  char name[] = "/tmp/kvodbcXXXXXX";
  auto* folder = new std::string(mkdtemp(name) ? name : "/tmp");
  setenv("ODBCSYSINI", folder->c_str(), 1);
  setenv("ODBCINSTINI", "odbcinst.ini", 1);
  setenv("ODBCINI", (*folder + "/odbc.ini").c_str(), 1);
  return folder;
}();

class OdbcDriver : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = g_folder;
    // The driver manager reads the driver list of this folder only.
    ASSERT_TRUE(kvtest::WriteFile(*dir_ + "/odbcinst.ini", std::string("[KvSQLite]\nDriver=") + kDriverLibrary +
                                      "\nDontDLClose=1\nFileUsage=1\nFileExtns=*.db,*.sqlite\n"
                                      "ConnectFunctions=YYN\n"
                                      "[KvNoStrings]\nDriver=/nowhere.so\nFileUsage=1\nConnectFunctions=YNN\n"
                                      "[KvNoFiles]\nDriver=/nowhere.so\nConnectFunctions=YYY\n"
                                      "[KvText]\nDriver=/nowhere.so\nFileUsage=1\nFileExtns=*.txt,*.csv\n"
                                      "ConnectFunctions=YYY\n"));
    ASSERT_TRUE(kvtest::WriteFile(*dir_ + "/odbc.ini", ""));
    MakeDatabase();
    mrgOdbcInit();
  }
  static void TearDownTestSuite() {
    mrgOdbcShutdown();
    std::filesystem::remove_all(*dir_ + "/songs.db");
  }
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
  }
  void TearDown() override { gxScriptClear(); }

  static U16 Connection() { return kvos::ToUtf16("DRIVER={KvSQLite};Database=" + *dir_ + "/songs.db"); }
  static void Run(void* dbc, const std::string& sql) {
    void* stmt = nullptr;
    ASSERT_EQ(SQLAllocHandle(3, dbc, &stmt), 0);
    U16 text = kvos::ToUtf16(sql);
    const int16_t r = SQLExecDirectW(stmt, text.data(), -3);
    EXPECT_TRUE(r == 0 || r == 1) << sql;
    SQLFreeHandle(3, stmt);
  }
  // Songs: 1,000 rows (id, title, artist with every seventh NULL, a
  // ten-character code); a second table whose name holds a quote.
  static void MakeDatabase() {
    void *env = nullptr, *dbc = nullptr;
    ASSERT_EQ(SQLAllocHandle(1, nullptr, &env), 0);
    SQLSetEnvAttr(env, 200, reinterpret_cast<void*>(3), 0);
    ASSERT_EQ(SQLAllocHandle(2, env, &dbc), 0);
    U16 c = Connection();
    char16_t out[1024];
    int16_t n = 0;
    const int16_t r = SQLDriverConnectW(dbc, nullptr, c.data(), -3, out, 1024, &n, 0);
    ASSERT_TRUE(r == 0 || r == 1);
    Run(dbc, "CREATE TABLE songs (id INTEGER, title VARCHAR(40), artist VARCHAR(30), code VARCHAR(10))");
    Run(dbc, "BEGIN");
    for (int i = 1; i <= 1000; ++i)
      Run(dbc, "INSERT INTO songs VALUES (" + std::to_string(i) + ", 'Song " + std::to_string(i) + "', " +
                   (i % 7 == 0 ? std::string("NULL") : "'Artist " + std::to_string(i % 13) + "'") + ", 'ABCDEFGHIJ')");
    Run(dbc, "COMMIT");
    Run(dbc, "CREATE TABLE \"odd\"\"name\" (x VARCHAR(5))");
    Run(dbc, "INSERT INTO \"odd\"\"name\" VALUES ('odd')");
    SQLDisconnect(dbc);
    SQLFreeHandle(2, dbc);
    SQLFreeHandle(1, env);
  }
  static MERGESRCSTR* Open(const U16& connection, const U16& statement, int32_t driver = MRG_DRIVER_ODBC) {
    GXSTR text = mrgJoinSourceText(nullptr, connection.empty() ? nullptr : connection.c_str(),
                                   statement.empty() ? nullptr : statement.c_str());
    MERGESRCSTR* s = mrgOpenSource(HWND(), text, driver);
    vmFree(text);
    return s;
  }
  static U16 Text(MERGESRCSTR* s, MRGFIELD f) {
    char16_t buffer[64];
    mrgFieldText(s, f, buffer, 64);
    return buffer;
  }
  static U16 Error() {
    GXCSTR e = mrgGetOdbcErrorText();
    return e ? U16(e) : U16();
  }

  static std::string* dir_;
};

std::string* OdbcDriver::dir_ = nullptr;

TEST_F(OdbcDriver, AThousandRowsReadForwardByNameAndIndex) {
  MERGESRCSTR* s = Open(Connection(), u"SELECT id, title, artist, code FROM songs ORDER BY id");
  ASSERT_NE(s, nullptr) << kvos::ToUtf8(Error());
  EXPECT_EQ(mrgRecordCount(s), 1000);
  ASSERT_EQ(mrgFirstRecord(s, MRG_SELECT_ALL), 1);
  int32_t rows = 0;
  do {
    ++rows;
    ASSERT_EQ(Text(s, mrgFieldByIndex(0)), kvos::ToUtf16(std::to_string(rows)));
    ASSERT_EQ(Text(s, mrgFieldByName(u"title")), u"Song " + kvos::ToUtf16(std::to_string(rows)));
    const U16 artist = Text(s, mrgFieldByName(u"artist"));
    ASSERT_EQ(artist, rows % 7 == 0 ? U16() : u"Artist " + kvos::ToUtf16(std::to_string(rows % 13)));
  } while (mrgNextRecord(s));
  EXPECT_EQ(rows, 1000);
  mrgCloseSource(s);
}

TEST_F(OdbcDriver, NamesWidthsLengthsAndNulls) {
  MERGESRCSTR* s = Open(Connection(), u"SELECT title, artist, code FROM songs WHERE id IN (6, 7) ORDER BY id");
  ASSERT_NE(s, nullptr) << kvos::ToUtf8(Error());
  std::vector<U16> names;
  auto collect = [](void* context, int32_t, GXCSTR text) -> int32_t {
    static_cast<std::vector<U16>*>(context)->push_back(text ? text : u"(null)");
    return 1;
  };
  mrgEnumFields(s, collect, &names, 0);
  EXPECT_EQ(names, (std::vector<U16>{u"title", u"artist", u"code"}));
  names.clear();
  mrgEnumFields(s, collect, &names, 2);  // the second row's values stand as names
  EXPECT_EQ(names, (std::vector<U16>{u"Song 7", u"", u"ABCDEFGHIJ"}));
  names.clear();
  mrgEnumFields(s, collect, &names, 0);
  EXPECT_EQ(names, (std::vector<U16>{u"title", u"artist", u"code"}));

  ASSERT_EQ(mrgFirstRecord(s, MRG_SELECT_ALL), 1);
  EXPECT_EQ(mrgFieldWidth(s, mrgFieldByName(u"code")), 10);
  EXPECT_EQ(mrgFieldTextLength(s, mrgFieldByName(u"code")), 11);
  EXPECT_EQ(Text(s, mrgFieldByName(u"code")), u"ABCDEFGHIJ");  // a full column reads whole
  ASSERT_EQ(mrgNextRecord(s), 1);
  EXPECT_EQ(mrgFieldTextLength(s, mrgFieldByName(u"artist")), 0);  // NULL
  EXPECT_EQ(Text(s, mrgFieldByName(u"artist")), u"");
  EXPECT_EQ(mrgFieldWidth(s, mrgFieldByIndex(9)), 0);
  EXPECT_EQ(mrgFieldTextLength(s, mrgFieldByName(u"nothing")), 0);
  EXPECT_EQ(mrgNextRecord(s), 0);
  mrgCloseSource(s);
}

TEST_F(OdbcDriver, SelectedRecordsAndGoingBack) {
  MERGESRCSTR* s = Open(Connection(), u"SELECT id FROM songs ORDER BY id");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(mrgSelectRange(s, 5, 7), 1);
  ASSERT_EQ(mrgFirstRecord(s, MRG_SELECT_RANGE), 1);
  std::vector<U16> seen = {Text(s, mrgFieldByIndex(0))};
  while (mrgNextRecord(s)) seen.push_back(Text(s, mrgFieldByIndex(0)));
  EXPECT_EQ(seen, (std::vector<U16>{u"5", u"6", u"7"}));
  // A new first record (3, after the walk ended at 7) runs the statement
  // again from the start.
  const int32_t list[] = {6, 2};
  mrgSelectRecordList(s, 1, 2, list);
  ASSERT_EQ(mrgFirstRecord(s, -1), 1);
  EXPECT_EQ(Text(s, mrgFieldByIndex(0)), u"3");
  ASSERT_EQ(mrgNextRecord(s), 1);
  EXPECT_EQ(Text(s, mrgFieldByIndex(0)), u"7");
  mrgCloseSource(s);
}

TEST_F(OdbcDriver, WithoutAStatementTheUserChoosesATable) {
  // The tables as the driver lists them: songs, then "odd""name".
  ASSERT_TRUE(gxScriptAdd("dialog 30025: set 0 1; ok"));
  MERGESRCSTR* s = Open(Connection(), u"");
  ASSERT_NE(s, nullptr) << kvos::ToUtf8(Error());
  GXCSTR connection = nullptr, statement = nullptr;
  mrgSplitSourceText(s->sourceText, &connection, &statement);
  EXPECT_EQ(U16(connection ? connection : u""), Connection());
  EXPECT_EQ(U16(statement ? statement : u""), u"SELECT * FROM \"odd\"\"name\"");
  ASSERT_EQ(mrgFirstRecord(s, MRG_SELECT_ALL), 1);
  EXPECT_EQ(Text(s, mrgFieldByName(u"x")), u"odd");
  mrgCloseSource(s);

  ASSERT_TRUE(gxScriptAdd("dialog 30025: cancel"));
  EXPECT_EQ(Open(Connection(), u""), nullptr);
  EXPECT_EQ(Error(), u"") << "a cancelled choice is no error";
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

TEST_F(OdbcDriver, ErrorsSayWhatTheDriverManagerSaid) {
  struct Case {
    const char* what;
    U16 connection, statement;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"a missing table", Connection(), u"SELECT * FROM nothing_here", "no such table"},
      {"a driver nobody installed", u"DRIVER={No Such Driver};Database=x", u"SELECT 1", "No Such Driver"},
      {"a data source nobody made", u"DSN=Nowhere", u"SELECT 1", "Data source name not found"},
      {"a statement that is no SQL", Connection(), u"FETCH ME", "syntax error"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Open(c.connection, c.statement), nullptr) << c.what;
    const std::string error = kvos::ToUtf8(Error());
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
  // A count through an aggregate reads as one record.
  MERGESRCSTR* s = Open(Connection(), u"SELECT COUNT(*) FROM songs");
  ASSERT_NE(s, nullptr) << kvos::ToUtf8(Error());
  ASSERT_EQ(mrgFirstRecord(s, MRG_SELECT_ALL), 1);
  EXPECT_EQ(Text(s, mrgFieldByIndex(0)), u"1000");
  mrgCloseSource(s);
}

// Drivers that open files: those that take a connection string and name a
// file usage, a table file driver whose files hold databases counted as a
// database driver.
TEST_F(OdbcDriver, FileDriversAreListedWithTheirFileTypes) {
  int32_t n = 0;
  ODBCDRIVERSTR* list = mrgOdbcDriverList(&n);
  ASSERT_NE(list, nullptr);
  std::vector<std::string> seen;
  for (int32_t i = 0; i < n; ++i)
    seen.push_back(kvos::ToUtf8(list[i].displayName) + " | " +
                   (list[i].driverName ? kvos::ToUtf8(list[i].driverName) : std::string("-")) + " | " +
                   std::to_string(list[i].fileUsage));
  mrgOdbcFreeDriverList(list, n);
  EXPECT_EQ(seen, (std::vector<std::string>{"Merge files (*.txt;*.csv;*.dbf) | - | 0",
                                            "KvSQLite (*.db;*.sqlite) | KvSQLite | 2",
                                            "KvText (*.txt;*.csv) | KvText | 1"}));

}

// A connection chosen in the driver's prompt (code 71) where the driver
// manager has no window to prompt in: the connection goes ahead without a
// prompt on what the user gave, the table is chosen, and the source is stored as a plain ODBC
// connection; when that does not connect either, the failure says why on
// stderr and the driver manager's error is kept for the error dialog.
TEST_F(OdbcDriver, APromptTheDriverManagerRefusesConnectsWithWhatWasGiven) {
  struct Case {
    const char* what;
    U16 connection;
    std::string dataSources;  // odbc.ini
    bool connects;
    std::string says;         // in the error and on stderr, when it fails
  };
  const std::string songs = "Driver=KvSQLite\nDatabase=" + *dir_ + "/songs.db\n";
  const std::vector<Case> cases = {
      {"a connection string given", Connection(), "", true, ""},
      {"no string, no default data source", u"", "", false, "Data source name not found"},
      {"a string naming a missing driver", u"DRIVER={No Such Driver};Database=x", "[DEFAULT]\n" + songs, false,
       "No Such Driver"},
  };
  // The driver manager reads its data sources again only when the file's
  // time changes: each case's file gets a time of its own.
  const std::string ini = *dir_ + "/odbc.ini";
  struct stat before {};
  ASSERT_EQ(stat(ini.c_str(), &before), 0);
  time_t stamp = before.st_mtime;
  auto writeSources = [&](const std::string& text) {
    stamp += 10;
    const struct timeval times[2] = {{stamp, 0}, {stamp, 0}};
    return kvtest::WriteFile(ini, text) && utimes(ini.c_str(), times) == 0;
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(writeSources(c.dataSources));
    if (c.connects) { ASSERT_TRUE(gxScriptAdd("dialog 30025: set 0 0; ok")); }
    GXSTR text = mrgJoinSourceText(nullptr, c.connection.c_str(), u"SELECT 1");
    testing::internal::CaptureStderr();
    MERGESRCSTR* s = mrgOpenSource(HWND(), text, MRG_DRIVER_ODBC_PROMPT);
    const std::string err = testing::internal::GetCapturedStderr();
    vmFree(text);
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    if (!c.connects) {
      EXPECT_EQ(s, nullptr) << c.what;
      EXPECT_NE(kvos::ToUtf8(Error()).find(c.says), std::string::npos) << c.what << ": " << kvos::ToUtf8(Error());
      EXPECT_NE(err.find("cannot show its prompt"), std::string::npos) << c.what << ": " << err;
      EXPECT_NE(err.find(c.says), std::string::npos) << c.what << ": " << err;
      if (s) mrgCloseSource(s);
      continue;
    }
    ASSERT_NE(s, nullptr) << c.what << ": " << kvos::ToUtf8(Error()) << err;
    EXPECT_EQ(s->driver, MRG_DRIVER_ODBC) << c.what;
    ASSERT_EQ(mrgFirstRecord(s, MRG_SELECT_ALL), 1) << c.what;
    EXPECT_EQ(Text(s, mrgFieldByName(u"title")), u"Song 1") << c.what << ": the chosen table is read";
    EXPECT_EQ(mrgRecordCount(s), 1000) << c.what;
    mrgCloseSource(s);
  }
  ASSERT_TRUE(writeSources(""));
  gxScriptClear();
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

// The statement of a document's ODBC source: a statement that does not
// run shows the driver manager's error and is asked again; the one that
// runs is kept with the connection; a cancel keeps what was there.
TEST_F(OdbcDriver, TheStatementDialogKeepsOnlyAStatementThatRuns) {
  VIEWSTR* view = winLoadDocument(nullptr);
  ASSERT_NE(view, nullptr);
  DOCUMENTSTR* d = view->document;
  d->mergeSourceName = mrgJoinSourceText(d->pools[DOCPOOL_MAIN], Connection().c_str(), u"SELECT title FROM songs");
  d->mergeDriver = MRG_DRIVER_ODBC;
  auto statement = [&] {
    GXCSTR connection = nullptr, text = nullptr;
    mrgSplitSourceText(d->mergeSourceName, &connection, &text);
    EXPECT_EQ(U16(connection ? connection : u""), Connection());
    return U16(text ? text : u"");
  };
  gxScriptAdd("dialog 2189: cancel");
  EXPECT_EQ(mrgOdbcQueryDialog(view), 0);
  EXPECT_EQ(statement(), u"SELECT title FROM songs");
  gxScriptAdd("dialog 2189: text 0 SELECT title FROM nowhere; ok");
  gxScriptAdd("dialog 2185: ok");
  gxScriptAdd("dialog 2189: text 0 SELECT id, title FROM songs WHERE id < 11; ok");
  EXPECT_EQ(mrgOdbcQueryDialog(view), 1);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(statement(), u"SELECT id, title FROM songs WHERE id < 11");
  EXPECT_EQ(d->modified, 1);
  EXPECT_EQ(d->mergeDriver, MRG_DRIVER_ODBC);
  // A source that is no ODBC connection has no statement to edit.
  d->mergeDriver = MRG_DRIVER_TEXT;
  EXPECT_EQ(mrgOdbcQueryDialog(view), 0);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  winFreeLoadedDocument(view);
}

}  // namespace
