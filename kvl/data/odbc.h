// The ODBC merge driver and the connection strings of ODBC sources.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxmemman/pool.h"

#include "data/merge.h"

// The process-wide ODBC environment: asked for at the designer's start,
// made (the driver manager loaded) when the first ODBC source connects, and
// freed at the end.
void mrgOdbcInit();
void mrgOdbcShutdown();

// The table chooser a connection without a statement shows: one list item.
enum : uint32_t { MRG_DLG_CHOOSE_TABLE = 30025 };

// The driver's operations behind the merge-source dispatch (sources with
// codes 69, 70 and 71). mrgOdbcConnect answers the code now stored (69
// for 71) or 0.
int32_t mrgOdbcConnect(MERGESRCSTR* source, int32_t driver);
void mrgOdbcDisconnect(MERGESRCSTR* source);
int32_t mrgOdbcFirst(MERGESRCSTR* source);
int32_t mrgOdbcNext(MERGESRCSTR* source);
int32_t mrgOdbcFieldText(MERGESRCSTR* source, MRGFIELD field, GXSTR buffer, int32_t size);
int32_t mrgOdbcFieldLength(MERGESRCSTR* source, MRGFIELD field);
int32_t mrgOdbcFieldWidth(MERGESRCSTR* source, MRGFIELD field);
void mrgOdbcEnumFields(MERGESRCSTR* source, MRGENUMPROC callback, void* context, int32_t record);

// Counts the rows of an ODBC source's result set into its record count and
// returns it.
int32_t mrgOdbcCountRows(MERGESRCSTR* source);

// The user name and password of a connection string, each cut to its
// buffer (sizes in units, terminator included); empty when absent. The user
// name is the value of a "UID" item or of a "USER" item, the password that
// of a "PWD" or a "PASSWORD" item (keys without case, blanks around them
// no part of them; the last such item counts). Items are separated by ';';
// a value in braces may hold ';' and "}}" stands for '}' inside it; its
// closing '}' ends the item. 1, or 0 (both buffers empty) when the text
// cannot be read by that grammar: a '{' value that no '}' ends or whose '}'
// something other than ';' follows, or a braced value that holds a
// credential item behind a ';' (a brace left open before them), where the
// credentials cannot be told from another value.
int32_t mrgOdbcGetCredentials(GXCSTR connection, GXSTR user, int32_t userSize, GXSTR password,
                              int32_t passwordSize);
// The value of the last "PWD" item alone, the key under which a stored
// connection string holds its (scrambled) password; a "PASSWORD" item is
// not read here. 1 when there is one, 0 when there is none or the text
// cannot be read (as mrgOdbcGetCredentials).
int32_t mrgOdbcGetStoredPassword(GXCSTR connection, GXSTR password, int32_t passwordSize);
// A new two-part source text in the pool whose connection string carries
// the given user name and password, the statement kept: every credential
// item (as mrgOdbcGetCredentials reads them) is replaced by "UID=" and the
// user name or "PWD=" and the password, or dropped when the new value is
// empty; a missing one is added. Values holding ';', '{' or '}' are
// written in braces. Null when memory runs out or the connection string
// cannot be read (as mrgOdbcGetCredentials).
GXSTR mrgOdbcSetCredentials(GXPOOL* pool, GXCSTR sourceText, GXCSTR user, GXCSTR password);

// One entry of the list of ODBC drivers that open files: the name shown in
// the file-type list, the driver's own name (null for entry 0, the list's
// label) and how it uses a file (1: a file is a table, 2: a file is a
// database; 0 for entry 0).
struct ODBCDRIVERSTR {
  GXSTR displayName;
  GXSTR driverName;
  int32_t fileUsage;
};
// The drivers, entry 0 first, and their count; null (count 0) without an
// ODBC environment. Freed with mrgOdbcFreeDriverList.
ODBCDRIVERSTR* mrgOdbcDriverList(int32_t* count);
void mrgOdbcFreeDriverList(ODBCDRIVERSTR* list, int32_t count);
// Narrows a driver list (entry 0 always stays) by three name lists, each
// used only when given (names compared without case): keep names the
// drivers to keep, every other one goes; pairs holds pairs of names, and
// when both drivers of a pair are listed the second goes; drop names
// drivers that go. The entries that go are freed, the others move up;
// returns the new count. mrgOdbcDriverList applies string lists 30125,
// 30123 and 30124 of the resource module this way when they load.
enum : uint32_t { MRG_ODBC_PAIRED_DRIVERS = 30123, MRG_ODBC_DROPPED_DRIVERS = 30124, MRG_ODBC_KEPT_DRIVERS = 30125 };
int32_t mrgOdbcFilterDrivers(ODBCDRIVERSTR* list, int32_t count, const GXCSTR* keep, int32_t keepCount,
                             const GXCSTR* pairs, int32_t pairCount, const GXCSTR* drop, int32_t dropCount);

// The two-part source text of a file opened through a file driver:
// "DRIVER={driver};DefaultDir=folder;DBQ=x" (x the folder for usage 1, the
// path otherwise; the folder is the path up to and including its last
// separator), ";UID=" and ";PWD=" items for a non-empty user name and
// password; for usage 1 the statement selects every column of the table
// named by the file name. Without a driver name an empty two-part text.
// Null when memory runs out.
GXSTR mrgOdbcBuildSource(GXPOOL* pool, GXCSTR driverName, int32_t fileUsage, GXCSTR path, GXCSTR user,
                         GXCSTR password);
// Takes a file-driver source text apart: the driver name and the file's
// path (each cut to its buffer) and the usage (1 or 2) as the result; 0
// for a text of another form.
int32_t mrgOdbcParseFileSource(GXCSTR sourceText, GXSTR driverName, int32_t driverSize, GXSTR path,
                               int32_t pathSize);

// The driver manager's messages of the last failed ODBC operation, or null
// when there are none.
GXCSTR mrgGetOdbcErrorText();
