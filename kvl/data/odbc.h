// The ODBC merge driver and the connection strings of ODBC sources.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxmemman/pool.h"

struct MERGESRCSTR;

// The process-wide ODBC environment, allocated at the designer's start and
// freed at its end.
void mrgOdbcInit();
void mrgOdbcShutdown();

// Counts the rows of an ODBC source's result set into its record count and
// returns it.
int32_t mrgOdbcCountRows(MERGESRCSTR* source);

// The values of the "UID" and "PWD" items of a connection string, each cut
// to its buffer (sizes in units, terminator included); empty when absent.
// Items are separated by ';'; a value in braces may hold ';' and "}}"
// stands for '}' inside it.
void mrgOdbcGetCredentials(GXCSTR connection, GXSTR user, int32_t userSize, GXSTR password,
                           int32_t passwordSize);
// A new two-part source text in the pool whose connection string carries
// the given user name and password ("UID" and "PWD" items replaced, added
// when missing, dropped when the new value is empty), the statement kept.
// Values holding ';', '{' or '}' are written in braces. Null when memory
// runs out.
GXSTR mrgOdbcSetCredentials(GXPOOL* pool, GXCSTR sourceText, GXCSTR user, GXCSTR password);
