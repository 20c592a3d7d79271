// The ODBC merge driver and the connection strings of ODBC sources.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxmemman/pool.h"

#include "data/merge.h"

// The process-wide ODBC environment, allocated at the designer's start and
// freed at its end.
void mrgOdbcInit();
void mrgOdbcShutdown();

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

// The values of the "UID" and "PWD" items of a connection string, each cut
// to its buffer (sizes in units, terminator included); empty when absent.
// Items are separated by ';'; a value in braces may hold ';' and "}}"
// stands for '}' inside it; its closing '}' ends the item. 1, or 0 (both
// buffers empty) when the text cannot be read by that grammar: a '{' value
// that no '}' ends or whose '}' something other than ';' follows, or a
// braced value that holds a "UID" or "PWD" item behind a ';' (a brace left
// open before them), where the credentials cannot be told from another
// value.
int32_t mrgOdbcGetCredentials(GXCSTR connection, GXSTR user, int32_t userSize, GXSTR password,
                              int32_t passwordSize);
// A new two-part source text in the pool whose connection string carries
// the given user name and password ("UID" and "PWD" items replaced, added
// when missing, dropped when the new value is empty), the statement kept.
// Values holding ';', '{' or '}' are written in braces. Null when memory
// runs out or the connection string cannot be read (as
// mrgOdbcGetCredentials).
GXSTR mrgOdbcSetCredentials(GXPOOL* pool, GXCSTR sourceText, GXCSTR user, GXCSTR password);
